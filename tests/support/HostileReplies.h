#pragma once

#include "tests/support/LoopbackServer.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Damaged store replies for tests of how screens take them. A damage kind is one row of a table;
// it damages a screen's good replies in a few ways (its variants), each a complete reply body
// with the envelope's "code" 200 kept, so that the damage reaches the screen:
//
//   wrong types        every scalar as another kind of scalar, every scalar as a dictionary, and
//                      each list or dictionary in turn as text and as the other kind of container
//   missing members    only "code" left, every dictionary emptied, and each member name in turn
//                      taken out wherever it occurs
//   huge numbers       every number (and number text) 1e300, then 2^63 - 1, then every scalar the
//                      number 1e999 (beyond double: the JSON reader refuses such a reply)
//   negative numbers   every number (and number text) -1, then -2^63
//   NaN as text        every scalar "NaN"
//   infinity as text   every scalar "Infinity", then "-1e999", then "1e999"
//   1 MB strings       every string a megabyte of letters without a break, every number a
//                      megabyte of digits
//   deep nesting       every scalar 400 lists deep (the JSON reader takes 512 levels), and the
//                      payload nested beyond what the reader takes, so that the reply is refused
//
// Member names are collected over all the good replies given together, so that the replies of
// one screen lose the same member at the same time.
namespace hostile {

struct Variant {
    std::string what;
    // A damaged body for a good reply body.
    std::function<std::string(const std::string& goodBody)> damage;
};

// A body that the JSON reader refuses, so that the screen must take the reply as a failure.
bool unreadable(const std::string& body);

struct Damage {
    std::string name;
    std::function<std::vector<Variant>(const std::vector<std::string>& goodBodies)> variants;
};

const std::vector<Damage>& damages();
std::vector<std::string> damageNames();
const Damage& damageNamed(const std::string& name);

// The routes a screen loads from, with their good replies.
class ScreenReplies {
public:
    ScreenReplies& add(std::string method, std::string path, std::string goodBody);

    // The good replies.
    void serve(LoopbackServer&) const;
    // Every route's reply damaged by the variant; true when one of them cannot be read.
    bool serve(LoopbackServer&, const Variant&) const;
    std::vector<std::string> bodies() const;

private:
    struct Route {
        std::string method;
        std::string path;
        std::string body;
    };
    std::vector<Route> m_routes;
};

}

#include "tests/support/HostileReplies.h"

#include "platform/foundation/Value.h"

#include <charconv>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

namespace hostile {

namespace {

using fnd::Value;

// Values that have no JSON of their own (numbers beyond double, nesting deeper than a Value
// holds) travel as a marker string that is swapped for the raw text after dumping.
class RawTokens {
public:
    Value token(std::string raw)
    {
        m_raw.push_back(std::move(raw));
        return Value("@@raw@@" + std::to_string(m_raw.size() - 1) + "@@");
    }

    std::string dump(const Value& v) const
    {
        std::string text = v.dump();
        for (std::size_t i = 0; i < m_raw.size(); ++i) {
            const std::string marker = "\"@@raw@@" + std::to_string(i) + "@@\"";
            for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + m_raw[i].size()))
                text.replace(at, marker.size(), m_raw[i]);
        }
        return text;
    }

private:
    std::vector<std::string> m_raw;
};

bool isScalar(const Value& v) { return v.isString() || v.isNumber(); }

bool isNumberText(const Value& v)
{
    auto s = v.asString();
    if (!s || s->empty())
        return false;
    double d = 0;
    auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), d);
    return ec == std::errc() && end == s->data() + s->size();
}

bool isNumberLike(const Value& v) { return (v.isNumber() && !v.isBool()) || isNumberText(v); }

using Transform = std::function<Value(const Value&)>;

// The value with `change` applied to every scalar below it; the envelope's "code" stays.
Value mapScalars(const Value& v, const Transform& change, bool isEnvelopeData = false)
{
    if (auto array = v.asArray()) {
        Value::Array out;
        for (auto& e : *array)
            out.push_back(mapScalars(e, change));
        return Value(std::move(out));
    }
    if (auto dictionary = v.asDictionary()) {
        Value::Dictionary out;
        for (auto& [key, member] : *dictionary)
            out[key] = isEnvelopeData && key == "code" ? member : mapScalars(member, change);
        return Value(std::move(out));
    }
    return isScalar(v) ? change(v) : v;
}

// The same for containers: `change` sees each list and dictionary below the envelope's data.
Value mapContainers(const Value& v, const std::string& path, const std::function<std::optional<Value>(const Value&, const std::string&)>& change,
    bool isEnvelopeData = false)
{
    if (!isEnvelopeData && (v.isArray() || v.isDictionary())) {
        if (auto replaced = change(v, path))
            return *replaced;
    }
    if (auto array = v.asArray()) {
        Value::Array out;
        for (auto& e : *array)
            out.push_back(mapContainers(e, path + ".*", change));
        return Value(std::move(out));
    }
    if (auto dictionary = v.asDictionary()) {
        Value::Dictionary out;
        for (auto& [key, member] : *dictionary)
            out[key] = mapContainers(member, path.empty() ? key : path + "." + key, change);
        return Value(std::move(out));
    }
    return v;
}

Value removingMembers(const Value& v, const std::function<bool(const std::string&)>& drop, bool isEnvelopeData = false)
{
    if (auto array = v.asArray()) {
        Value::Array out;
        for (auto& e : *array)
            out.push_back(removingMembers(e, drop));
        return Value(std::move(out));
    }
    if (auto dictionary = v.asDictionary()) {
        Value::Dictionary out;
        for (auto& [key, member] : *dictionary) {
            if (isEnvelopeData && key == "code")
                out[key] = member;
            else if (!drop(key))
                out[key] = removingMembers(member, drop);
        }
        return Value(std::move(out));
    }
    return v;
}

void collect(const Value& v, const std::string& path, std::set<std::string>& names, std::set<std::string>& containers, bool isEnvelopeData)
{
    if (!isEnvelopeData && (v.isArray() || v.isDictionary()))
        containers.insert(path);
    for (auto& e : v.items())
        collect(e, path + ".*", names, containers, false);
    for (auto& [key, member] : v.members()) {
        if (!(isEnvelopeData && key == "code"))
            names.insert(key);
        collect(member, path.empty() ? key : path + "." + key, names, containers, false);
    }
}

Value parsed(const std::string& body)
{
    auto v = Value::parseJson(body);
    if (!v || !v->isDictionary())
        throw std::invalid_argument("a good reply must be a JSON object: " + body.substr(0, 200));
    return *v;
}

// A variant that rewrites the envelope's "data" object.
Variant onData(std::string what, std::function<Value(const Value& data, RawTokens&)> change)
{
    return { std::move(what), [change](const std::string& body) {
                RawTokens raw;
                Value reply = parsed(body);
                Value data = reply["data"];
                if (data.isDictionary())
                    reply.set("data", change(data, raw));
                return raw.dump(reply);
            } };
}

Variant everyScalar(std::string what, std::function<Value(const Value& scalar, RawTokens&)> change)
{
    return onData(std::move(what), [change](const Value& data, RawTokens& raw) {
        return mapScalars(data, [&](const Value& v) { return change(v, raw); }, true);
    });
}

// Numbers and number text become `number` (or its text); other scalars stay.
Variant everyNumber(std::string what, std::string number)
{
    return everyScalar(std::move(what), [number](const Value& v, RawTokens& raw) -> Value {
        if (!isNumberLike(v))
            return v;
        return v.isString() ? Value(number) : raw.token(number);
    });
}

std::pair<std::set<std::string>, std::set<std::string>> namesAndContainers(const std::vector<std::string>& bodies)
{
    std::set<std::string> names, containers;
    for (auto& body : bodies) {
        Value data = parsed(body)["data"];
        collect(data, "", names, containers, true);
    }
    return { names, containers };
}

std::string nested(int depth, const std::string& inner)
{
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

std::vector<Damage> makeDamages()
{
    std::vector<Damage> table;

    table.push_back({ "WrongTypes", [](const std::vector<std::string>& bodies) {
                         std::vector<Variant> variants;
                         variants.push_back(everyScalar("scalars as other scalars", [](const Value& v, RawTokens&) -> Value {
                             if (v.isBool())
                                 return Value("yes");
                             if (v.isNumber())
                                 return Value("壹佰");
                             return Value(12345);
                         }));
                         variants.push_back(everyScalar("scalars as dictionaries", [](const Value&, RawTokens&) {
                             return Value::dictionary({ { "value", Value(1) } });
                         }));
                         for (auto& path : namesAndContainers(bodies).second) {
                             auto at = [path](auto make) {
                                 return [path, make](const Value& data, RawTokens&) {
                                     return mapContainers(data, "", [&](const Value& v, const std::string& p) -> std::optional<Value> {
                                         if (p != path)
                                             return std::nullopt;
                                         return make(v);
                                     }, true);
                                 };
                             };
                             variants.push_back(onData(path + " as text", at([](const Value&) { return Value("[]"); })));
                             variants.push_back(onData(path + " as the other container", at([](const Value& v) {
                                 if (v.isArray())
                                     return Value::dictionary({ { "0", v.count() ? v[0] : Value::dictionary() } });
                                 return Value::array({ v });
                             })));
                         }
                         return variants;
                     } });

    table.push_back({ "MissingMembers", [](const std::vector<std::string>& bodies) {
                         std::vector<Variant> variants;
                         variants.push_back(onData("only the code", [](const Value& data, RawTokens&) {
                             return Value::dictionary({ { "code", data["code"] } });
                         }));
                         variants.push_back(onData("every dictionary empty", [](const Value& data, RawTokens&) {
                             return mapContainers(data, "", [](const Value& v, const std::string&) -> std::optional<Value> {
                                 if (v.isDictionary())
                                     return Value::dictionary();
                                 return std::nullopt;
                             }, true);
                         }));
                         for (auto& name : namesAndContainers(bodies).first) {
                             variants.push_back(onData("without " + name, [name](const Value& data, RawTokens&) {
                                 return removingMembers(data, [&](const std::string& key) { return key == name; }, true);
                             }));
                         }
                         return variants;
                     } });

    table.push_back({ "HugeNumbers", [](const std::vector<std::string>&) {
                         // A number beyond double: the JSON reader refuses the whole reply.
                         return std::vector<Variant> { everyNumber("1e300", "1e300"), everyNumber("2^63 - 1", "9223372036854775807"),
                             everyScalar("1e999", [](const Value&, RawTokens& raw) { return raw.token("1e999"); }) };
                     } });

    table.push_back({ "NegativeNumbers", [](const std::vector<std::string>&) {
                         return std::vector<Variant> { everyNumber("-1", "-1"), everyNumber("-2^63", "-9223372036854775808") };
                     } });

    table.push_back({ "NaNAsText", [](const std::vector<std::string>&) {
                         return std::vector<Variant> { everyScalar("NaN", [](const Value&, RawTokens&) { return Value("NaN"); }) };
                     } });

    table.push_back({ "InfinityAsText", [](const std::vector<std::string>&) {
                         std::vector<Variant> variants;
                         for (const char* text : { "Infinity", "-1e999", "1e999" })
                             variants.push_back(everyScalar(text, [text](const Value&, RawTokens&) { return Value(text); }));
                         return variants;
                     } });

    table.push_back({ "MegabyteStrings", [](const std::vector<std::string>&) {
                         auto letters = std::make_shared<const std::string>(1 << 20, 'W');
                         auto digits = std::make_shared<const std::string>(1 << 20, '9');
                         return std::vector<Variant> { everyScalar("a megabyte each", [letters, digits](const Value& v, RawTokens&) {
                             return Value(isNumberLike(v) ? *digits : *letters);
                         }) };
                     } });

    table.push_back({ "DeepNesting", [](const std::vector<std::string>&) {
                         std::vector<Variant> variants;
                         variants.push_back(everyScalar("scalars 400 lists deep", [](const Value&, RawTokens& raw) {
                             return raw.token(nested(400, "1"));
                         }));
                         variants.push_back(onData("payload deeper than the reader takes", [](const Value& data, RawTokens& raw) {
                             Value::Dictionary out;
                             for (auto& [key, member] : data.members())
                                 out[key] = key == "code" ? member : raw.token(nested(600, "1"));
                             return Value(std::move(out));
                         }));
                         return variants;
                     } });
    return table;
}

}

bool unreadable(const std::string& body) { return !Value::parseJson(body).has_value(); }

const std::vector<Damage>& damages()
{
    static const std::vector<Damage> table = makeDamages();
    return table;
}

std::vector<std::string> damageNames()
{
    std::vector<std::string> names;
    for (auto& d : damages())
        names.push_back(d.name);
    return names;
}

const Damage& damageNamed(const std::string& name)
{
    for (auto& d : damages())
        if (d.name == name)
            return d;
    throw std::invalid_argument("no damage named " + name);
}

ScreenReplies& ScreenReplies::add(std::string method, std::string path, std::string goodBody)
{
    parsed(goodBody);
    m_routes.push_back({ std::move(method), std::move(path), std::move(goodBody) });
    return *this;
}

void ScreenReplies::serve(LoopbackServer& server) const
{
    for (auto& r : m_routes)
        server.route(r.method, r.path, LoopbackServer::Reply::json(r.body));
}

bool ScreenReplies::serve(LoopbackServer& server, const Variant& variant) const
{
    bool refused = false;
    for (auto& r : m_routes) {
        auto body = variant.damage(r.body);
        refused = refused || unreadable(body);
        server.route(r.method, r.path, LoopbackServer::Reply::json(std::move(body)));
    }
    return refused;
}

std::vector<std::string> ScreenReplies::bodies() const
{
    std::vector<std::string> out;
    for (auto& r : m_routes)
        out.push_back(r.body);
    return out;
}

}

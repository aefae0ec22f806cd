/*
 * Implements the dynamic Value. Constructors put arrays, dictionaries, data and errors behind
 * shared pointers, so copying a Value is cheap. The strict readers pick one variant alternative,
 * and the lenient readers convert between strings and numbers. JSON comes in by two routes:
 * parseJson streams text through ValueBuilder's SAX events, and fromJson walks a json tree that is
 * already parsed. Both routes drop null object members and stop at MaxJsonDepth levels. toJson and
 * dump walk the value back out and set a tooDeep flag instead of throwing. Every mutator goes
 * through mutableArray or mutableDictionary, which copy shared storage before changing it.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/StringUtils.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fnd {

namespace {

// operator[] returns this by reference for missing members, so it must outlive every caller; a
// function-local static does.
const Value& absent()
{
    static const Value v;
    return v;
}

const Value::Array& emptyArray()
{
    static const Value::Array a;
    return a;
}

const Value::Dictionary& emptyDictionary()
{
    static const Value::Dictionary d;
    return d;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string numberText(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d < 0 ? "-inf" : "inf";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc())
        return "0";
    return std::string(buf, end);
}

std::string base64(const Bytes& bytes)
{
    // Each 3-byte group makes 4 characters, plus room for the terminating NUL that EVP_EncodeBlock
    // writes. For 5 bytes that is 4*((5+2)/3)+1 = 9, and the resize then trims to the 8 characters
    // reported.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

// JSON numbers that do not fit a signed 64-bit integer are kept as doubles.
Value unsignedNumber(std::uint64_t u)
{
    // For example, 2^63 is one past the int64 maximum, so it becomes the double
    // 9.223372036854775808e18; at that size a double cannot keep every integer exact.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<double>(u));
    return Value(static_cast<std::int64_t>(u));
}

// Builds a Value straight from the parser's events, one open container per nesting level.
// Members and elements are kept as the parser delivers them: a later duplicate key replaces an
// earlier one, and a member whose value is null is absent (which also drops an earlier one of
// that name). Nesting deeper than Value::MaxJsonDepth stops the parse.
class ValueBuilder {
public:
    using json = nlohmann::json;

    // Inside an object, add() turns this absent value into an erase of the pending key.
    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(json::number_integer_t i) { return add(Value(static_cast<std::int64_t>(i))); }
    bool number_unsigned(json::number_unsigned_t u) { return add(unsignedNumber(u)); }
    bool number_float(json::number_float_t d, const json::string_t&) { return add(Value(static_cast<double>(d))); }
    bool string(json::string_t& s) { return add(Value(std::move(s))); }
    // Returning false stops the parse, so parseJson reports the input as malformed.
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(true); }
    bool key(json::string_t& k)
    {
        // The key waits on the innermost container until the next add() moves it out.
        m_open.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }

    // Returning false makes sax_parse return false, which parseJson turns into nullopt.
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

    ValueBuilder() { m_open.reserve(16); }

    Value result() { return std::move(m_root); }

private:
    struct Container {
        bool isObject;
        Value::Dictionary members;
        Value::Array elements;
        std::string key;
    };

    bool open(bool isObject)
    {
        // With 512 containers already open, one more '[' or '{' fails and ends the parse.
        if (m_open.size() >= static_cast<std::size_t>(Value::MaxJsonDepth))
            return false;
        m_open.emplace_back();
        m_open.back().isObject = isObject;
        return true;
    }

    bool close()
    {
        // The finished container is moved out and popped before add(), so the value goes to its
        // parent, or becomes the root when nothing is left open.
        Container& top = m_open.back();
        Value v = top.isObject ? Value(std::move(top.members)) : Value(std::move(top.elements));
        m_open.pop_back();
        return add(std::move(v));
    }

    bool add(Value v)
    {
        // An empty stack means a top-level value: either a scalar document or the outermost
        // container that just closed.
        if (m_open.empty()) {
            m_root = std::move(v);
            return true;
        }
        Container& top = m_open.back();
        // Arrays keep absent elements; only object members with a null value are dropped. For
        // example, {"a":1,"a":null} ends with no "a".
        if (!top.isObject)
            top.elements.push_back(std::move(v));
        else if (v.isNull())
            top.members.erase(top.key);
        else
            top.members.insert_or_assign(std::move(top.key), std::move(v));
        return true;
    }

    std::vector<Container> m_open;
    Value m_root;
};

}

// A null pointer leaves the value absent instead of building a std::string from it.
Value::Value(const char* s)
{
    if (s)
        m_v = std::string(s);
}

Value::Value(std::string s)
    : m_v(std::move(s))
{
}

Value::Value(std::string_view s)
    : m_v(std::string(s))
{
}

Value::Value(Array a)
    : m_v(std::make_shared<Array>(std::move(a)))
{
}

Value::Value(Dictionary d)
    : m_v(std::make_shared<Dictionary>(std::move(d)))
{
}

// Data and errors are held as pointers to const and are never changed in place, so copies keep
// sharing them; only arrays and dictionaries copy on write.
Value::Value(Bytes data)
    : m_v(std::make_shared<const Bytes>(std::move(data)))
{
}

Value::Value(const Error& e)
    : m_v(std::make_shared<const Error>(e))
{
}

Value Value::array(std::initializer_list<Value> items)
{
    return Value(Array(items));
}

// Absent members are skipped, the same rule that set() follows.
Value Value::dictionary(std::initializer_list<std::pair<const std::string, Value>> members)
{
    Dictionary d;
    for (auto& [k, v] : members) {
        if (!v.isNull())
            d.insert_or_assign(k, v);
    }
    return Value(std::move(d));
}

Value Value::fromJson(const nlohmann::json& j)
{
    // A tree nested too deeply gives nullopt internally, which reaches callers as absent.
    return fromJson(j, 0).value_or(Value());
}

std::optional<Value> Value::fromJson(const nlohmann::json& j, int depth)
{
    switch (j.type()) {
    case nlohmann::json::value_t::boolean:
        return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(j.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return unsignedNumber(j.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
        return Value(j.get<double>());
    case nlohmann::json::value_t::string:
        return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
        // The check runs before descending, so at most MaxJsonDepth container levels are accepted.
        // Any deeper element makes the whole result nullopt on its way back up.
        if (depth >= MaxJsonDepth)
            return std::nullopt;
        Array a;
        a.reserve(j.size());
        for (auto& e : j) {
            auto v = fromJson(e, depth + 1);
            if (!v)
                return std::nullopt;
            a.push_back(std::move(*v));
        }
        return Value(std::move(a));
    }
    case nlohmann::json::value_t::object: {
        if (depth >= MaxJsonDepth)
            return std::nullopt;
        Dictionary d;
        for (auto it = j.begin(); it != j.end(); ++it) {
            auto v = fromJson(it.value(), depth + 1);
            if (!v)
                return std::nullopt;
            // Unlike array elements, which are pushed even when absent, null members are left out.
            if (!v->isNull())
                d.insert_or_assign(it.key(), std::move(*v));
        }
        return Value(std::move(d));
    }
    // Null, discarded and binary json all map to absent.
    default:
        return Value();
    }
}

std::optional<Value> Value::parseJson(std::string_view text)
{
    ValueBuilder builder;
    try {
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder))
            return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    // The document "null" gives an engaged optional holding absent, which callers can tell apart
    // from nullopt for malformed text.
    return builder.result();
}

nlohmann::json Value::toJson() const
{
    bool tooDeep = false;
    auto j = toJson(0, tooDeep);
    // A discarded json signals that there is no JSON form; the partly built tree is dropped.
    if (tooDeep)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return j;
}

nlohmann::json Value::toJson(int depth, bool& tooDeep) const
{
    switch (type()) {
    case Type::Null:
    // Object references have no JSON form and are written as null.
    case Type::Object:
        return nullptr;
    case Type::Bool:
        return std::get<bool>(m_v);
    case Type::Integer:
        return std::get<std::int64_t>(m_v);
    case Type::Double:
        return std::get<double>(m_v);
    case Type::String:
        return std::get<std::string>(m_v);
    case Type::Array: {
        // This uses the same depth rule as fromJson, so anything that parsed can be written back.
        if (depth >= MaxJsonDepth) {
            tooDeep = true;
            return nullptr;
        }
        auto j = nlohmann::json::array();
        for (auto& e : *std::get<ArrayPtr>(m_v)) {
            j.push_back(e.toJson(depth + 1, tooDeep));
            if (tooDeep)
                break;
        }
        return j;
    }
    case Type::Dictionary: {
        if (depth >= MaxJsonDepth) {
            tooDeep = true;
            return nullptr;
        }
        auto j = nlohmann::json::object();
        for (auto& [k, v] : *std::get<DictionaryPtr>(m_v)) {
            j[k] = v.toJson(depth + 1, tooDeep);
            if (tooDeep)
                break;
        }
        return j;
    }
    case Type::Date:
        // On the way back in this becomes a Double, not a Date, because fromJson makes no dates;
        // data likewise comes back as a base64 String.
        return std::get<Date>(m_v).timeIntervalSince1970();
    case Type::Data:
        return base64(*std::get<BytesPtr>(m_v));
    case Type::Error: {
        // {"domain","code","userInfo"}: one level, its user info one level further down.
        if (depth >= MaxJsonDepth) {
            tooDeep = true;
            return nullptr;
        }
        auto& e = *std::get<ErrorPtr>(m_v);
        // The error object counts as one level and its user info sits one level below it.
        return nlohmann::json { { "domain", e.domain() }, { "code", e.code() }, { "userInfo", e.userInfo().toJson(depth + 1, tooDeep) } };
    }
    }
    return nullptr;
}

std::string Value::dump(int indent) const
{
    bool tooDeep = false;
    auto j = toJson(0, tooDeep);
    if (tooDeep)
        return {};
    // The replace handler writes invalid UTF-8 as U+FFFD instead of throwing.
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> Value::asString() const
{
    if (auto s = std::get_if<std::string>(&m_v))
        return *s;
    return std::nullopt;
}

std::optional<double> Value::asNumber() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_v));
    case Type::Double:
        return std::get<double>(m_v);
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> Value::asInteger() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_v);
    case Type::Double: {
        double d = std::get<double>(m_v);
        if (std::isnan(d))
            return 0;
        // Doubles at or beyond ±2^63 clamp to the int64 limits instead of overflowing the cast.
        // Values inside the range truncate toward zero: 1e19 gives the maximum and -3.7 gives -3.
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> Value::asBool() const
{
    // Any nonzero number is YES: 0.5 gives YES, and so does NaN, because NaN != 0.
    if (auto n = asNumber())
        return *n != 0;
    return std::nullopt;
}

std::optional<Date> Value::asDate() const
{
    if (auto d = std::get_if<Date>(&m_v))
        return *d;
    return std::nullopt;
}

const Bytes* Value::asData() const
{
    if (auto b = std::get_if<BytesPtr>(&m_v))
        return b->get();
    return nullptr;
}

const Value::Array* Value::asArray() const
{
    if (auto a = std::get_if<ArrayPtr>(&m_v))
        return a->get();
    return nullptr;
}

const Value::Dictionary* Value::asDictionary() const
{
    if (auto d = std::get_if<DictionaryPtr>(&m_v))
        return d->get();
    return nullptr;
}

std::optional<Error> Value::asError() const
{
    if (auto e = std::get_if<ErrorPtr>(&m_v))
        return **e;
    return std::nullopt;
}

std::shared_ptr<Object> Value::asObject() const
{
    if (auto o = std::get_if<std::shared_ptr<Object>>(&m_v))
        return *o;
    return nullptr;
}

std::string Value::stringValue() const
{
    switch (type()) {
    case Type::String:
        return std::get<std::string>(m_v);
    case Type::Bool:
        return std::get<bool>(m_v) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_v));
    case Type::Double:
        return numberText(std::get<double>(m_v));
    default:
        return {};
    }
}

std::int64_t Value::integerValue() const
{
    if (auto s = std::get_if<std::string>(&m_v))
        return leadingInteger(*s);
    return asInteger().value_or(0);
}

double Value::doubleValue() const
{
    if (auto s = std::get_if<std::string>(&m_v))
        return leadingDecimal(*s);
    return asNumber().value_or(0);
}

// Examples: "  -007" skips blanks, sign and zeros and stops at '7', giving YES. "000" runs to the
// end, giving NO. "0.5" stops at '.', giving NO.
bool Value::boolValue() const
{
    if (auto s = std::get_if<std::string>(&m_v)) {
        // Blanks, then an optional sign and zeros; then Y, y, T, t or a digit 1 to 9 means YES.
        std::size_t i = 0;
        while (i < s->size() && isBlank((*s)[i]))
            ++i;
        if (i < s->size() && ((*s)[i] == '+' || (*s)[i] == '-'))
            ++i;
        while (i < s->size() && (*s)[i] == '0')
            ++i;
        if (i >= s->size())
            return false;
        char c = (*s)[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return asBool().value_or(false);
}

const Value& Value::operator[](std::string_view key) const
{
    if (auto d = asDictionary()) {
        // The map's std::less<> comparator lets find take a string_view without building a
        // std::string.
        auto it = d->find(key);
        if (it != d->end())
            return it->second;
    }
    return absent();
}

const Value& Value::operator[](std::size_t index) const
{
    if (auto a = asArray()) {
        // An out-of-range index, including a negative int that operator[](int) mapped to the
        // largest size_t, reads as absent.
        if (index < a->size())
            return (*a)[index];
    }
    return absent();
}

bool Value::contains(std::string_view key) const
{
    if (auto d = asDictionary())
        return d->find(key) != d->end();
    return false;
}

std::size_t Value::count() const
{
    if (auto a = asArray())
        return a->size();
    if (auto d = asDictionary())
        return d->size();
    return 0;
}

std::vector<std::string> Value::keys() const
{
    std::vector<std::string> out;
    if (auto d = asDictionary()) {
        out.reserve(d->size());
        for (auto& [k, v] : *d)
            out.push_back(k);
    }
    return out;
}

const Value::Array& Value::items() const
{
    if (auto a = asArray())
        return *a;
    return emptyArray();
}

const Value::Dictionary& Value::members() const
{
    if (auto d = asDictionary())
        return *d;
    return emptyDictionary();
}

Value::Array& Value::mutableArray()
{
    auto p = std::get_if<ArrayPtr>(&m_v);
    // Any value that is not an array, absent included, is replaced by an empty array and its old
    // contents are lost; callers check the type first. Shared storage is copied before it is
    // returned, so after b = a; b.append(x) the value a is unchanged.
    if (!p) {
        m_v = std::make_shared<Array>();
        p = std::get_if<ArrayPtr>(&m_v);
    } else if (p->use_count() > 1) {
        *p = std::make_shared<Array>(**p);
    }
    return **p;
}

Value::Dictionary& Value::mutableDictionary()
{
    auto p = std::get_if<DictionaryPtr>(&m_v);
    if (!p) {
        m_v = std::make_shared<Dictionary>();
        p = std::get_if<DictionaryPtr>(&m_v);
    } else if (p->use_count() > 1) {
        *p = std::make_shared<Dictionary>(**p);
    }
    return **p;
}

void Value::set(std::string_view key, Value v)
{
    // On a value that is neither absent nor a dictionary, set does nothing.
    if (!isNull() && !isDictionary())
        return;
    if (v.isNull()) {
        remove(key);
        return;
    }
    auto& d = mutableDictionary();
    auto it = d.find(key);
    if (it != d.end())
        it->second = std::move(v);
    else
        d.emplace(std::string(key), std::move(v));
}

void Value::remove(std::string_view key)
{
    // Checking first means nothing is copied when there is nothing to remove.
    if (!isDictionary() || !contains(key))
        return;
    auto& d = mutableDictionary();
    auto it = d.find(key);
    if (it != d.end())
        d.erase(it);
}

void Value::append(Value v)
{
    if (!isNull() && !isArray())
        return;
    mutableArray().push_back(std::move(v));
}

void Value::removeAt(std::size_t index)
{
    // count() also answers for dictionaries, so the isArray test is still needed.
    if (index >= count() || !isArray())
        return;
    auto& a = mutableArray();
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(index));
}

void Value::insertAt(std::size_t index, Value v)
{
    if (!isNull() && !isArray())
        return;
    auto& a = mutableArray();
    // An index past the end appends.
    if (index > a.size())
        index = a.size();
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
}

void Value::replaceAt(std::size_t index, Value v)
{
    if (!isArray() || index >= count())
        return;
    mutableArray()[index] = std::move(v);
}

bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        // When neither side is a Double, both compare exactly as int64, so large integers are not
        // rounded; this also gives 1 == true. When either side is a Double, both compare as
        // doubles: 1 == 1.0.
        if (type() != Type::Double && other.type() != Type::Double)
            return *asInteger() == *other.asInteger();
        return *asNumber() == *other.asNumber();
    }
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Null:
        return true;
    case Type::String:
        return std::get<std::string>(m_v) == std::get<std::string>(other.m_v);
    case Type::Array:
        return *asArray() == *other.asArray();
    case Type::Dictionary:
        return *asDictionary() == *other.asDictionary();
    case Type::Date:
        return std::get<Date>(m_v) == std::get<Date>(other.m_v);
    case Type::Data:
        return *asData() == *other.asData();
    case Type::Object:
        // Objects are equal only when both point to the same instance.
        return asObject() == other.asObject();
    case Type::Error:
        return *asError() == *other.asError();
    default:
        return false;
    }
}

}

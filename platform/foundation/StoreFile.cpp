/*
 * Turns Value trees into tab-indented JSON text and back, and reads and writes the files that hold
 * it. Types that JSON lacks are encoded as single-key objects tagged with a "$" key: dates, bytes,
 * non-finite doubles, and dictionaries that have "$" keys. The decoder rejects any other "$" key,
 * so every plain object it accepts is a dictionary. Files are replaced atomically through a
 * temporary file, then a rename, then a sync of the folder. Files that fail to decode can be
 * renamed aside under timestamped names.
 */
#include "platform/foundation/StoreFile.h"

#include "platform/dispatch/Clock.h"
#include "platform/foundation/StringUtils.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

// A single-key object under one of these keys reads back as the tagged type, which is why
// dictionaries with a key beginning with '$' are wrapped.
constexpr const char* dateTag = "$date";
constexpr const char* dataTag = "$data";
constexpr const char* dictTag = "$dict";
constexpr const char* doubleTag = "$double";

// Returns false for Object and Error values, and for any string or key that is not valid UTF-8; a
// failure anywhere fails the whole tree.
bool encodeInto(const Value& v, nlohmann::json& out)
{
    switch (v.type()) {
    case Value::Type::Null:
        out = nullptr;
        return true;
    case Value::Type::Bool:
        out = *v.asBool();
        return true;
    case Value::Type::Integer:
        out = *v.asInteger();
        return true;
    case Value::Type::Double: {
        double d = *v.asNumber();
        if (std::isfinite(d))
            out = d;
        else
            out = nlohmann::json { { doubleTag, std::isnan(d) ? "nan" : (d < 0 ? "-inf" : "inf") } };
        return true;
    }
    case Value::Type::String:
        // JSON text holds Unicode only: other bytes would come back changed.
        if (!isValidUtf8(*v.asString()))
            return false;
        out = *v.asString();
        return true;
    case Value::Type::Date:
        // Stored as seconds since 1970, as a double.
        out = nlohmann::json { { dateTag, v.asDate()->timeIntervalSince1970() } };
        return true;
    case Value::Type::Data:
        out = nlohmann::json { { dataTag, StoreFile::base64Encode(*v.asData()) } };
        return true;
    case Value::Type::Array: {
        out = nlohmann::json::array();
        for (auto& e : v.items()) {
            nlohmann::json j;
            if (!encodeInto(e, j))
                return false;
            out.push_back(std::move(j));
        }
        return true;
    }
    case Value::Type::Dictionary: {
        auto members = nlohmann::json::object();
        bool needsWrapping = false;
        for (auto& [k, e] : v.members()) {
            nlohmann::json j;
            if (!isValidUtf8(k) || !encodeInto(e, j))
                return false;
            // For example, {"$x":1} is written as {"$dict":{"$x":1}}, so the decoder does not take
            // "$x" for a tag.
            needsWrapping = needsWrapping || (!k.empty() && k.front() == '$');
            members[k] = std::move(j);
        }
        out = needsWrapping ? nlohmann::json { { dictTag, std::move(members) } } : std::move(members);
        return true;
    }
    case Value::Type::Object:
    case Value::Type::Error:
        return false;
    }
    return false;
}

std::optional<Value> decodeFrom(const nlohmann::json& j);

// A member that decodes to null is left out, so a key whose value is null does not come back.
std::optional<Value> decodeMembers(const nlohmann::json& j)
{
    Value::Dictionary d;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto v = decodeFrom(it.value());
        if (!v)
            return std::nullopt;
        if (!v->isNull())
            d.insert_or_assign(it.key(), std::move(*v));
    }
    return Value(std::move(d));
}

// A single-key object counts as a tag only when its key is one of the four tags. A wrong inner
// value, such as a "$date" that is not a number, fails the whole decode instead of being read as a
// dictionary.
std::optional<Value> decodeFrom(const nlohmann::json& j)
{
    switch (j.type()) {
    case nlohmann::json::value_t::array: {
        Value::Array a;
        for (auto& e : j) {
            auto v = decodeFrom(e);
            if (!v)
                return std::nullopt;
            a.push_back(std::move(*v));
        }
        return Value(std::move(a));
    }
    case nlohmann::json::value_t::object: {
        if (j.size() == 1) {
            auto it = j.begin();
            const std::string& key = it.key();
            const auto& inner = it.value();
            if (key == dateTag)
                return inner.is_number() ? std::optional<Value>(Value(Date(inner.get<double>()))) : std::nullopt;
            if (key == dataTag) {
                if (!inner.is_string())
                    return std::nullopt;
                auto bytes = StoreFile::base64Decode(inner.get_ref<const std::string&>());
                return bytes ? std::optional<Value>(Value(std::move(*bytes))) : std::nullopt;
            }
            if (key == dictTag)
                return inner.is_object() ? decodeMembers(inner) : std::nullopt;
            if (key == doubleTag) {
                if (!inner.is_string())
                    return std::nullopt;
                const auto& s = inner.get_ref<const std::string&>();
                if (s == "nan")
                    return Value(std::nan(""));
                if (s == "inf")
                    return Value(HUGE_VAL);
                if (s == "-inf")
                    return Value(-HUGE_VAL);
                return std::nullopt;
            }
        }
        // A plain dictionary never has a "$" key: the encoder wraps those.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.key().empty() && it.key().front() == '$')
                return std::nullopt;
        }
        return decodeMembers(j);
    }
    case nlohmann::json::value_t::discarded:
        return std::nullopt;
    default:
        return Value::fromJson(j);
    }
}

// Loops over partial writes and retries when a write is interrupted by a signal.
bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// For example, "a/b/c" gives "a/b", "/c" gives "/" and "c" gives ".".
std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}

std::optional<std::string> StoreFile::encode(const Value& v)
{
    nlohmann::json j;
    if (!encodeInto(v, j))
        return std::nullopt;
    // The strict handler would throw on invalid UTF-8, but encodeInto has already refused such
    // strings and keys.
    return j.dump(1, '\t', false, nlohmann::json::error_handler_t::strict);
}

std::optional<Value> StoreFile::decode(std::string_view text)
{
    // With exceptions off, bad JSON gives a discarded value instead of throwing.
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return decodeFrom(j);
}

bool StoreFile::writeAtomically(const std::string& path, std::string_view contents, unsigned mode)
{
    // The temporary file sits beside the target, in the same folder, so the rename replaces it in
    // one step, and readers see either the old contents or the new.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data()); // created 0600, owner-only from the start
    if (fd < 0)
        return false;
    // The mode is set, the contents written and flushed, all before the rename, so the renamed
    // file is complete. The && chain stops at the first failure.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    // Keeps the errno of the first failure, so that close and unlink do not overwrite what the
    // caller sees.
    int savedErrno = errno;
    // A failed close counts only if everything before it succeeded.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = savedErrno;
        return false;
    }
    // Make the rename itself durable; failing here loses nothing that is not already on disk.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The contents are cleared first, so a failure never leaves old text behind. Missing is reported
// only for ENOENT; every other open error is Failed.
StoreFile::ReadResult StoreFile::read(const std::string& path, std::string& contents)
{
    contents.clear();
    // A link in the file's place is not followed: reading it is a failure, as for a folder.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    // Reads until end of file in 16 KiB chunks rather than relying on the size from fstat.
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        contents.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Read;
}

// Renames the file to "<path>.corrupt-YYYYmmdd-HHMMSS", using local time from the dispatch clock's
// wall time. If that name is taken it tries "-1" to "-999". It returns the new path, or an empty
// string when the rename fails or all 1000 names are taken.
std::string StoreFile::setAside(const std::string& path)
{
    std::time_t now = static_cast<std::time_t>(dispatch::Clock::current()->wallTime());
    std::tm tm {};
    ::localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".corrupt-" + stamp;
    for (int i = 0; i < 1000; ++i) {
        std::string target = i == 0 ? base : base + "-" + std::to_string(i);
        struct stat st {};
        // lstat, so a dangling link also counts as a taken name.
        if (::lstat(target.c_str(), &st) == 0)
            continue;
        if (::rename(path.c_str(), target.c_str()) == 0)
            return target;
        return {};
    }
    return {};
}

// Standard alphabet with '=' padding. For example, the single byte 65 gives n = 65 << 16, whose
// top two 6-bit groups are both 16, so the result is "QQ==".
std::string StoreFile::base64Encode(const Bytes& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(4 * ((bytes.size() + 2) / 3));
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One leftover byte gives two characters and "==", and two leftover bytes give three
    // characters and "=".
    if (std::size_t rest = bytes.size() - i) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2)
            n |= bytes[i + 1] << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The length must be a multiple of 4, and '=' is allowed only in the third and fourth places of
// the last quartet. A '=' in the third place needs one in the fourth. "QQ==" decodes to the single
// byte 65, and empty text gives empty bytes.
std::optional<Bytes> StoreFile::base64Decode(std::string_view text)
{
    auto digit = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int a = digit(text[i]), b = digit(text[i + 1]);
        // -2 marks padding and -1 an invalid character, so padding outside the last quartet fails
        // as invalid.
        int c = text[i + 2] == '=' && last ? -2 : digit(text[i + 2]);
        int d = text[i + 3] == '=' && last ? -2 : digit(text[i + 3]);
        if (a < 0 || b < 0 || c == -1 || d == -1 || (c == -2 && d != -2))
            return std::nullopt;
        std::uint32_t n = (a << 18) | (b << 12) | ((c < 0 ? 0 : c) << 6) | (d < 0 ? 0 : d);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (c >= 0)
            out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (d >= 0)
            out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}

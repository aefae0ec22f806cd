/*
 * Builds a multipart/form-data body in memory. Parts are appended as text fields, as file parts,
 * or by flattening a dictionary into text fields. Nothing is rendered until body() runs, which
 * writes each part under the boundary in the order it was appended and then the closing delimiter.
 * contentType must carry the same boundary that body() uses, which is why both read m_boundary.
 */
#include "platform/net/MultipartFormData.h"

#include <random>

namespace net {

namespace {

std::string randomBoundary()
{
    // Each thread seeds its own generator once, from random_device, so threads never share
    // generator state.
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    static constexpr char digits[] = "0123456789abcdef";
    std::string boundary = "Boundary+Cratemill";
    for (int i = 0; i < 24; ++i)
        boundary += digits[generator() % 16];
    return boundary;
}

std::string quoted(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        // Only the quote, CR and LF are escaped. Every other byte, including non-ASCII bytes,
        // passes through unchanged.
        case '"': out += "%22"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

void flatten(const std::string& key, const fnd::Value& value, MultipartFormData& form)
{
    if (value.isDictionary()) {
        // Example: {"a":{"b":1},"c":[2,3]} gives the fields a[b]=1, c[]=2 and c[]=3.
        for (auto& [name, member] : value.members())
            flatten(key.empty() ? name : key + "[" + name + "]", member, form);
    } else if (value.isArray()) {
        for (auto& element : value.items())
            flatten(key + "[]", element, form);
    } else if (!key.empty()) {
        form.appendFormField(key, value.stringValue());
    }
}

}

MultipartFormData::MultipartFormData()
    : m_boundary(randomBoundary())
{
}

MultipartFormData::MultipartFormData(std::string boundary)
    : m_boundary(std::move(boundary))
{
}

void MultipartFormData::appendParameters(const fnd::Value& parameters)
{
    // Parameters that are not a dictionary add nothing.
    if (parameters.isDictionary())
        flatten({}, parameters, *this);
}

void MultipartFormData::appendFormField(std::string name, std::string_view value)
{
    // The file name and MIME type stay empty, which is what marks the part as a text field in
    // body().
    m_parts.push_back({ std::move(name), {}, {}, fnd::Bytes(value.begin(), value.end()) });
}

void MultipartFormData::appendFilePart(fnd::Bytes data, std::string name, std::string fileName, std::string mimeType)
{
    m_parts.push_back({ std::move(name), std::move(fileName), std::move(mimeType), std::move(data) });
}

std::string MultipartFormData::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

std::string MultipartFormData::body() const
{
    std::string body;
    for (auto& part : m_parts) {
        body += "--" + m_boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + quoted(part.name) + "\"";
        // The filename attribute is written when either a file name or a MIME type is set, so a
        // file part with an empty name still reads as a file.
        if (!part.fileName.empty() || !part.mimeType.empty())
            body += "; filename=\"" + quoted(part.fileName) + "\"";
        body += "\r\n";
        if (!part.mimeType.empty())
            body += "Content-Type: " + quoted(part.mimeType) + "\r\n";
        body += "\r\n";
        // The part's data is copied as raw bytes, without any escaping.
        body.append(part.data.begin(), part.data.end());
        body += "\r\n";
    }
    // The closing delimiter ends in "--", which marks the end of the body.
    body += "--" + m_boundary + "--\r\n";
    return body;
}

}

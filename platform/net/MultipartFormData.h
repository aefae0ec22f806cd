#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace net {

// A multipart/form-data body: text fields and file parts, in the order they were appended.
class MultipartFormData {
public:
    struct Part {
        std::string name;
        std::string fileName; // empty for a text field
        std::string mimeType; // empty for a text field
        fnd::Bytes data;
    };

    // A fresh random boundary.
    MultipartFormData();
    explicit MultipartFormData(std::string boundary);

    // One text field per parameter, keys in ascending order; nested dictionaries and arrays
    // give "key[sub]" and "key[]" fields; values are their stringValue text.
    void appendParameters(const fnd::Value& parameters);
    void appendFormField(std::string name, std::string_view value);
    void appendFilePart(fnd::Bytes data, std::string name, std::string fileName, std::string mimeType);

    const std::vector<Part>& parts() const { return m_parts; }
    const std::string& boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=..."
    std::string contentType() const;
    // Quotes, carriage returns and line feeds in names and file names are escaped (%22, %0D,
    // %0A) so that they cannot end the header they stand in.
    std::string body() const;

private:
    std::string m_boundary;
    std::vector<Part> m_parts;
};

}

/*
 * Holds one file part of a multipart upload: its bytes together with the field name, file name and
 * MIME type that the upload passes to appendFilePart. The constructor is private, so instances
 * come only from create as shared_ptr. The setters allow a part to be changed after it is created,
 * and the upload reads the values at the time it builds the form.
 */
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

// One file part of a multipart upload: its bytes, form field name, file name and MIME type.
class QVFormDatum {
public:
    static std::shared_ptr<QVFormDatum> create(fnd::Bytes data = {}, std::string name = {}, std::string fileName = {},
        std::string mimeType = {});

    const fnd::Bytes& data() const { return m_data; }
    void setData(fnd::Bytes data) { m_data = std::move(data); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string fileName) { m_fileName = std::move(fileName); }
    const std::string& mimeType() const { return m_mimeType; }
    void setMimeType(std::string mimeType) { m_mimeType = std::move(mimeType); }

private:
    QVFormDatum() = default;

    fnd::Bytes m_data;
    std::string m_name;
    std::string m_fileName;
    std::string m_mimeType;
};

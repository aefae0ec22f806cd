#include "net/QVFormDatum.h"

// Builds each datum through the private constructor, so every instance is held in a shared_ptr, as
// the upload methods expect.
std::shared_ptr<QVFormDatum> QVFormDatum::create(fnd::Bytes data, std::string name, std::string fileName, std::string mimeType)
{
    auto datum = std::shared_ptr<QVFormDatum>(new QVFormDatum());
    datum->m_data = std::move(data);
    datum->m_name = std::move(name);
    datum->m_fileName = std::move(fileName);
    datum->m_mimeType = std::move(mimeType);
    return datum;
}

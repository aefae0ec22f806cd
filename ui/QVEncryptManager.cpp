/*
 * Static wrappers that hand each request straight to the platform's UUID and digest routines and
 * return their strings.
 */
#include "ui/QVEncryptManager.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Uuid.h"

std::string QVEncryptManager::uuid()
{
    return fnd::Uuid::random().UUIDString();
}

std::string QVEncryptManager::sha256(std::string_view text)
{
    return fnd::Digest::sha256(text);
}

std::string QVEncryptManager::dataMd5HexString(const fnd::Bytes& data)
{
    return fnd::Digest::md5(data);
}

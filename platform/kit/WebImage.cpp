#include "platform/kit/WebImage.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/net/DataTask.h"
#include "platform/net/SessionManager.h"
#include "platform/net/URLError.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace kit {

namespace {

bool isWebURL(const std::string& url)
{
    auto lower = url.substr(0, 8);
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (lower.starts_with("http://") && url.size() > 7) || (lower.starts_with("https://") && url.size() > 8);
}

std::size_t costOf(const gfx::Image& image)
{
    return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

}

WebImage& WebImage::sharedManager()
{
    static WebImage manager;
    return manager;
}

WebImage::WebImage()
    : m_session(net::SessionManager::create())
{
    m_session->setResponseSerializer(net::SessionManager::ResponseSerializer::HTTP);
}

std::string WebImage::diskCacheDirectory() const
{
    return fnd::FileManager::defaultManager().cachesDirectory() + "/WebImageCache";
}

std::string WebImage::cachePathForKey(const std::string& url) const
{
    return diskCacheDirectory() + "/" + fnd::Digest::md5(url);
}

void WebImage::setMaxMemoryCost(std::size_t bytes)
{
    m_maxMemoryCost = bytes;
    evictToFit();
}

void WebImage::evictToFit()
{
    while (m_memoryCost > m_maxMemoryCost && !m_recency.empty()) {
        auto it = m_memory.find(m_recency.back());
        m_memoryCost -= it->second.cost;
        m_memory.erase(it);
        m_recency.pop_back();
    }
}

std::shared_ptr<gfx::Image> WebImage::imageFromMemoryCacheForKey(const std::string& url)
{
    auto it = m_memory.find(url);
    if (it == m_memory.end())
        return nullptr;
    m_recency.splice(m_recency.begin(), m_recency, it->second.position);
    return it->second.image;
}

std::shared_ptr<gfx::Image> WebImage::imageFromDiskCacheForKey(const std::string& url)
{
    auto data = fnd::FileManager::defaultManager().contentsAtPath(cachePathForKey(url));
    if (!data)
        return nullptr;
    auto image = gfx::Image::decode(*data);
    if (image)
        storeImage(image, nullptr, url);
    return image;
}

std::shared_ptr<gfx::Image> WebImage::imageFromCacheForKey(const std::string& url)
{
    if (auto image = imageFromMemoryCacheForKey(url))
        return image;
    return imageFromDiskCacheForKey(url);
}

void WebImage::storeImage(const std::shared_ptr<gfx::Image>& image, const fnd::Bytes* data, const std::string& url)
{
    if (!image)
        return;
    removeImageForKey(url);
    std::size_t cost = costOf(*image);
    if (cost <= m_maxMemoryCost) {
        m_recency.push_front(url);
        m_memory[url] = MemoryEntry { image, cost, m_recency.begin() };
        m_memoryCost += cost;
        evictToFit();
    }
    if (!data)
        return;
    auto directory = diskCacheDirectory();
    if (!fnd::DataDirectory::makePrivateDirectory(directory))
        return;
    // Written beside and renamed, so that a reader never sees half a file.
    auto path = cachePathForKey(url);
    auto partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
        if (!out)
            return;
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec)
        std::filesystem::remove(partial, ec);
}

void WebImage::removeImageForKey(const std::string& url)
{
    auto it = m_memory.find(url);
    if (it == m_memory.end())
        return;
    m_memoryCost -= it->second.cost;
    m_recency.erase(it->second.position);
    m_memory.erase(it);
}

void WebImage::clearMemory()
{
    m_memory.clear();
    m_recency.clear();
    m_memoryCost = 0;
}

void WebImage::clearDisk()
{
    std::error_code ec;
    std::filesystem::remove_all(diskCacheDirectory(), ec);
}

void WebImage::pruneDeadViews()
{
    std::erase_if(m_loads, [](const auto& entry) {
        if (!entry.second.view.expired())
            return false;
        if (entry.second.task)
            entry.second.task->cancel();
        return true;
    });
}

WebImage::ViewLoad* WebImage::loadForToken(std::uint64_t token)
{
    for (auto& [key, load] : m_loads) {
        if (load.token == token)
            return load.view.expired() ? nullptr : &load;
    }
    return nullptr;
}

void WebImage::cancelCurrentImageLoad(const std::shared_ptr<ui::ImageView>& view)
{
    if (!view)
        return;
    auto it = m_loads.find(view.get());
    if (it == m_loads.end())
        return;
    if (it->second.task)
        it->second.task->cancel();
    m_loads.erase(it);
}

std::optional<std::string> WebImage::imageURLForView(const std::shared_ptr<ui::ImageView>& view) const
{
    if (!view)
        return std::nullopt;
    auto it = m_loads.find(view.get());
    if (it == m_loads.end() || it->second.view.lock() != view)
        return std::nullopt;
    return it->second.url;
}

void WebImage::setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
    std::shared_ptr<gfx::Image> placeholder, Completion completion)
{
    if (!view)
        return;
    pruneDeadViews();
    cancelCurrentImageLoad(view);
    auto token = ++m_nextToken;
    m_loads[view.get()] = ViewLoad { view, url, token, nullptr };

    if (!url.empty()) {
        if (auto image = imageFromMemoryCacheForKey(url)) {
            view->setImage(image);
            dispatch::RunLoop::main().post([this, token, image, url, completion] {
                finishLoad(token, image, std::nullopt, CacheType::Memory, url, completion);
            });
            return;
        }
    }
    view->setImage(placeholder);
    startLoad(token, std::move(completion));
}

void WebImage::startLoad(std::uint64_t token, Completion completion)
{
    auto* load = loadForToken(token);
    auto url = load->url;
    if (!isWebURL(url)) {
        auto error = fnd::Error::make(ErrorDomain, InvalidURL, "The image URL is not a web address.");
        dispatch::RunLoop::main().post([this, token, error, url, completion] {
            finishLoad(token, nullptr, error, CacheType::None, url, completion);
        });
        return;
    }
    // The disk is read on a later turn of the loop, so the placeholder always shows first.
    dispatch::RunLoop::main().post([this, token, completion] {
        auto* load = loadForToken(token);
        if (!load)
            return;
        auto url = load->url;
        if (auto image = imageFromDiskCacheForKey(url)) {
            finishLoad(token, image, std::nullopt, CacheType::Disk, url, completion);
            return;
        }
        download(token, completion);
    });
}

void WebImage::download(std::uint64_t token, Completion completion)
{
    auto* load = loadForToken(token);
    if (!load)
        return;
    auto url = load->url;
    load->task = m_session->GET(
        url, fnd::Value(),
        [this, token, url, completion](const std::shared_ptr<net::DataTask>&, const fnd::Value& body) {
            static const fnd::Bytes empty;
            const fnd::Bytes* data = body.asData() ? body.asData() : &empty;
            auto image = gfx::Image::decode(*data);
            if (!image) {
                finishLoad(token, nullptr, fnd::Error::make(ErrorDomain, UndecodableImage, "The downloaded data is not an image."),
                    CacheType::None, url, completion);
                return;
            }
            storeImage(image, data, url);
            finishLoad(token, image, std::nullopt, CacheType::None, url, completion);
        },
        [this, token, url, completion](const std::shared_ptr<net::DataTask>&, const fnd::Error& error) {
            if (error.domain() == net::URLError::Domain && error.code() == net::URLError::Cancelled)
                return;
            finishLoad(token, nullptr, error, CacheType::None, url, completion);
        });
}

void WebImage::finishLoad(std::uint64_t token, const std::shared_ptr<gfx::Image>& image, const std::optional<fnd::Error>& error,
    CacheType cacheType, const std::string& url, const Completion& completion)
{
    auto* load = loadForToken(token);
    if (!load)
        return; // cancelled, or the view is gone or shows another URL now
    auto view = load->view.lock();
    load->task.reset();
    if (image)
        view->setImage(image);
    if (completion)
        completion(image, error, cacheType, url);
}

void WebImage::resetForTesting()
{
    for (auto& [key, load] : m_loads) {
        if (load.task)
            load.task->cancel();
    }
    m_loads.clear();
    clearMemory();
}

}

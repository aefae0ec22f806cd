/*
 * Caches decoded images in memory, least recently used first out within a byte budget, and on disk
 * under a digest of the URL. It also loads images into image views. setImageWithURL records one
 * load per view with a fresh token, then tries memory, then the disk on a later run-loop turn,
 * then the network. Each result passes through finishLoad, which applies it only if that token
 * still names the view's live load. Results are delivered through posts to the main run loop and
 * the session's callbacks, so a replaced or cancelled load never overwrites a newer image.
 */
#include "platform/kit/WebImage.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/net/DataTask.h"
#include "platform/net/SessionManager.h"
#include "platform/net/URLError.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

bool isWebURL(const std::string& url)
{
    auto lower = url.substr(0, 8);
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (lower.starts_with("http://") && url.size() > 7) || (lower.starts_with("https://") && url.size() > 8);
}

// Creates the file afresh, owner-only, never through a link: whatever stands at the path (a
// file left by an interrupted write, a link) is removed first, and its target stays as it is.
bool writeNewFile(const std::string& path, const fnd::Bytes& data)
{
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        // O_EXCL fails on anything already at the path, and O_NOFOLLOW refuses a link in the last
        // component. On EEXIST the entry is unlinked and one more attempt is made.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || ::unlink(path.c_str()) != 0))
            return false;
    }
    if (fd < 0)
        return false;
    // The mode is set exactly, because the one given to open passes through the umask.
    bool ok = ::fchmod(fd, 0600) == 0;
    const std::uint8_t* next = data.data();
    std::size_t left = data.size();
    while (ok && left > 0) {
        // Handles short writes by looping, retries on EINTR, and treats a zero-byte write as
        // failure so the loop cannot spin.
        ssize_t n = ::write(fd, next, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            next += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    return ::close(fd) == 0 && ok;
}

// The cached file's bytes; nothing for a link or anything but a plain file.
std::optional<fnd::Bytes> readCacheFile(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO at the path from blocking the open, and fstat then rejects anything
    // that is not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<fnd::Bytes> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace();
        std::uint8_t buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // A read error discards the bytes read so far rather than returning part of the
                // file.
                bytes.reset();
                break;
            }
            if (n == 0)
                break;
            bytes->insert(bytes->end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    return bytes;
}

std::size_t costOf(const gfx::Image& image)
{
    // Four bytes per pixel. For example, a 100 × 50 image costs 20,000 bytes.
    return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

}

WebImage& WebImage::sharedManager()
{
    // Created on first use and kept for the life of the program.
    static WebImage manager;
    return manager;
}

namespace {

// Images may be served from other hosts (a CDN); never over http after https.
net::SessionConfiguration imageSessionConfiguration()
{
    net::SessionConfiguration configuration;
    configuration.followsRedirectsToOtherHosts = true;
    return configuration;
}

}

WebImage::WebImage()
    : m_session(net::SessionManager::create({}, imageSessionConfiguration()))
{
    // The success handler reads the body as data, and anything else is treated as empty bytes.
    m_session->setResponseSerializer(net::SessionManager::ResponseSerializer::HTTP);
}

WebImage::~WebImage()
{
    for (auto& [key, load] : m_loads) {
        if (load.task)
            load.task->cancel();
    }
}

std::string WebImage::diskCacheDirectory() const
{
    return fnd::FileManager::defaultManager().cachesDirectory() + "/WebImageCache";
}

std::string WebImage::cachePathForKey(const std::string& url) const
{
    // The digest gives every URL a fixed-length file name made without any of the URL's own
    // characters.
    return diskCacheDirectory() + "/" + fnd::Digest::md5(url);
}

void WebImage::setMaxMemoryCost(std::size_t bytes)
{
    m_maxMemoryCost = bytes;
    evictToFit();
}

void WebImage::evictToFit()
{
    // The back of m_recency is the least recently used URL, so entries go from there until the
    // total cost fits.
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
    // A hit moves the URL to the front of the recency list without copying the entry.
    m_recency.splice(m_recency.begin(), m_recency, it->second.position);
    return it->second.image;
}

std::shared_ptr<gfx::Image> WebImage::imageFromDiskCacheForKey(const std::string& url)
{
    auto data = readCacheFile(cachePathForKey(url));
    if (!data)
        return nullptr;
    auto image = gfx::Image::decode(*data);
    // A disk hit is promoted to memory. No bytes are passed, so the file is not rewritten.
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
    // Dropping any earlier entry first keeps its cost from being counted twice.
    removeImageForKey(url);
    std::size_t cost = costOf(*image);
    // An image costing more than the whole budget is never held in memory, though its bytes still
    // go to disk.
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
    // On a failed write or rename the partial file is removed, and any earlier cached file stays
    // in place.
    if (!writeNewFile(partial, *data) || ::rename(partial.c_str(), path.c_str()) != 0)
        ::unlink(partial.c_str());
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
    // The error_code overload reports failure through ec instead of throwing, and a failure here
    // is ignored.
    std::filesystem::remove_all(diskCacheDirectory(), ec);
}

void WebImage::pruneDeadViews()
{
    // Entries whose view has been destroyed lose their download. Keys are raw view addresses,
    // which a new view can take after the old one is freed.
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
        // Tokens are unique per load, so a callback from a replaced load finds nothing and stops.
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
    // The weak pointer must still name this view, not an earlier view that had the same address.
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
    // Each call gets a new token, and pending callbacks from the previous load of this view stop
    // matching it.
    auto token = ++m_nextToken;
    m_loads[view.get()] = ViewLoad { view, url, token, nullptr };

    if (!url.empty()) {
        if (auto image = imageFromMemoryCacheForKey(url)) {
            // A memory hit shows the image at once, but the completion is still posted, so it
            // never runs inside this call.
            view->setImage(image);
            dispatch::RunLoop::main().post([self = m_self.weak(), token, image, url, completion] {
                if (auto* manager = self.get())
                    manager->finishLoad(token, image, std::nullopt, CacheType::Memory, url, completion);
            });
            return;
        }
    }
    view->setImage(placeholder);
    // An empty URL skips the memory lookup and fails in startLoad with InvalidURL.
    startLoad(token, std::move(completion));
}

void WebImage::startLoad(std::uint64_t token, Completion completion)
{
    auto* load = loadForToken(token);
    auto url = load->url;
    if (!isWebURL(url)) {
        auto error = fnd::Error::make(ErrorDomain, InvalidURL, "The image URL is not a web address.");
        dispatch::RunLoop::main().post([self = m_self.weak(), token, error, url, completion] {
            if (auto* manager = self.get())
                manager->finishLoad(token, nullptr, error, CacheType::None, url, completion);
        });
        return;
    }
    // The disk is read on a later turn of the loop, so the placeholder always shows first.
    dispatch::RunLoop::main().post([self = m_self.weak(), token, completion] {
        auto* manager = self.get();
        auto* load = manager ? manager->loadForToken(token) : nullptr;
        if (!load)
            return;
        auto url = load->url;
        if (auto image = manager->imageFromDiskCacheForKey(url)) {
            manager->finishLoad(token, image, std::nullopt, CacheType::Disk, url, completion);
            return;
        }
        manager->download(token, completion);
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
        [self = m_self.weak(), token, url, completion](const std::shared_ptr<net::DataTask>&, const fnd::Value& body) {
            auto* manager = self.get();
            if (!manager)
                return;
            static const fnd::Bytes empty;
            // A body that is not data decodes as empty bytes and ends as UndecodableImage.
            const fnd::Bytes* data = body.asData() ? body.asData() : &empty;
            auto image = gfx::Image::decode(*data);
            if (!image) {
                manager->finishLoad(token, nullptr,
                    fnd::Error::make(ErrorDomain, UndecodableImage, "The downloaded data is not an image."), CacheType::None, url,
                    completion);
                return;
            }
            // Only downloaded bytes are written to disk; the image also enters the memory cache.
            manager->storeImage(image, data, url);
            manager->finishLoad(token, image, std::nullopt, CacheType::None, url, completion);
        },
        [self = m_self.weak(), token, url, completion](const std::shared_ptr<net::DataTask>&, const fnd::Error& error) {
            auto* manager = self.get();
            // Cancellation comes from this class replacing or removing the load, so it is not
            // reported.
            if (!manager || (error.domain() == net::URLError::Domain && error.code() == net::URLError::Cancelled))
                return;
            manager->finishLoad(token, nullptr, error, CacheType::None, url, completion);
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
    // A failed load leaves the placeholder in place.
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
    // Loads and the memory cache are cleared, while files on disk stay.
    m_loads.clear();
    clearMemory();
}

}

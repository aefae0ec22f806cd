#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/gfx/Image.h"
#include "platform/kit/detail/SelfReference.h"
#include "platform/ui/ImageView.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace net {
class DataTask;
class SessionManager;
}

namespace kit {

// Loads images from the web into image views, with a memory cache (least recently used out
// first, bounded in bytes of pixels) and a disk cache in <Caches>/WebImageCache whose file
// names are the MD5 of the URL. It has its own HTTP session. One load per image view: giving
// the view another URL (or none) cancels the earlier load, whose image then never reaches the
// view. Only http and https URLs are fetched. Main thread only.
class WebImage {
public:
    enum class CacheType { None, Disk, Memory };
    static constexpr const char* ErrorDomain = "WebImageErrorDomain";
    enum ErrorCode : std::int64_t { InvalidURL = -1, UndecodableImage = -2 };

    // Runs once on the main loop, unless the load was cancelled: the image (null on failure),
    // the failure, where the image came from, and the URL.
    using Completion = std::function<void(const std::shared_ptr<gfx::Image>&, const std::optional<fnd::Error>&, CacheType,
        const std::string& url)>;

    static WebImage& sharedManager();

    // A manager of its own (tests); it shares the disk cache folder with the shared one. Loads
    // still pending when it is destroyed never complete.
    WebImage();
    ~WebImage();

    // Shows the placeholder at once (or the image itself when the memory cache holds it), then
    // the image from the disk cache or the web. A failure leaves the placeholder.
    void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
        std::shared_ptr<gfx::Image> placeholder = nullptr, Completion = {});
    void cancelCurrentImageLoad(const std::shared_ptr<ui::ImageView>& view);
    // The URL last given to the view (loaded or loading); absent when none.
    std::optional<std::string> imageURLForView(const std::shared_ptr<ui::ImageView>& view) const;

    std::shared_ptr<gfx::Image> imageFromMemoryCacheForKey(const std::string& url);
    // Reads and decodes the disk cache's file; a hit goes into the memory cache too.
    std::shared_ptr<gfx::Image> imageFromDiskCacheForKey(const std::string& url);
    // Memory first, then disk.
    std::shared_ptr<gfx::Image> imageFromCacheForKey(const std::string& url);
    // The encoded data goes to disk when given; the image to memory.
    void storeImage(const std::shared_ptr<gfx::Image>&, const fnd::Bytes* data, const std::string& url);
    void removeImageForKey(const std::string& url);
    void clearMemory();
    void clearDisk();

    // Bytes of pixels (4 per pixel) held in memory; 64 MiB at most by default.
    std::size_t memoryCost() const { return m_memoryCost; }
    std::size_t maxMemoryCost() const { return m_maxMemoryCost; }
    void setMaxMemoryCost(std::size_t bytes);

    std::string diskCacheDirectory() const;
    std::string cachePathForKey(const std::string& url) const;
    const std::shared_ptr<net::SessionManager>& session() const { return m_session; }

    // Cancels every load, forgets every view and empties the memory cache.
    void resetForTesting();

private:
    struct ViewLoad {
        std::weak_ptr<ui::ImageView> view;
        std::string url;
        std::uint64_t token { 0 };
        std::shared_ptr<net::DataTask> task;
    };
    struct MemoryEntry {
        std::shared_ptr<gfx::Image> image;
        std::size_t cost { 0 };
        std::list<std::string>::iterator position;
    };

    void startLoad(std::uint64_t token, Completion);
    void download(std::uint64_t token, Completion);
    ViewLoad* loadForToken(std::uint64_t token);
    void finishLoad(std::uint64_t token, const std::shared_ptr<gfx::Image>&, const std::optional<fnd::Error>&, CacheType,
        const std::string& url, const Completion&);
    void pruneDeadViews();
    void evictToFit();

    std::shared_ptr<net::SessionManager> m_session;
    std::unordered_map<const ui::ImageView*, ViewLoad> m_loads;
    std::uint64_t m_nextToken { 0 };

    std::unordered_map<std::string, MemoryEntry> m_memory;
    std::list<std::string> m_recency; // most recent first
    std::size_t m_memoryCost { 0 };
    std::size_t m_maxMemoryCost { 64u << 20 };
    // Posted tasks and replies hold this, never the manager itself. Declared last, so that it
    // ends first and no reply reaches a manager whose members are going.
    detail::SelfReference<WebImage> m_self { this };
};

}

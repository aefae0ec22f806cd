// The pictures of goods, brands, activities and banners, and the plain web pages that banners
// open.

#include "Shared.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace demo {

namespace {

std::string escapeHTML(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}

void addFileRoutes(DemoStore& store)
{
    // Only names of letters, digits and dashes: nothing can reach outside the folder.
    store.page("GET", "/pictures/([a-z0-9-]{1,64})\\.png", [&store](Call& call) {
        std::ifstream in(store.options().picturesFolder + "/" + call.segment(1) + ".png", std::ios::binary);
        if (!in) {
            log("no picture " + call.segment(1));
            call.response.status = 404;
            call.response.set_content("没有这张图片：" + call.segment(1) + "\n", "text/plain; charset=utf-8");
            return;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        call.response.set_header("Cache-Control", "max-age=86400");
        call.response.set_content(bytes.str(), "image/png");
    });

    store.page("GET", "/pages/([a-z0-9-]{1,32})", [](Call& call) {
        auto row = call.db.queryOne("SELECT value FROM meta WHERE key = 'pages'");
        json pages = row ? json::parse(row->text(0)) : json::object();
        if (!pages.contains(call.segment(1))) {
            call.response.status = 404;
            call.response.set_content("没有这个页面：" + call.segment(1) + "\n", "text/plain; charset=utf-8");
            return;
        }
        const json& page = pages.at(call.segment(1));
        std::string body = "<h1>" + escapeHTML(page.value("title", "")) + "</h1>";
        for (auto& paragraph : page.value("paragraphs", json::array()))
            body += "<p>" + escapeHTML(paragraph.get<std::string>()) + "</p>";
        call.response.set_content(R"HTML(<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>)HTML" + escapeHTML(page.value("title", ""))
                + R"HTML(</title><style>body { margin: 16px; font-family: "Noto Sans CJK SC", sans-serif; color: #333; line-height: 1.6; }
h1 { font-size: 20px; color: #2a6ccf; }</style></head><body>)HTML" + body + "</body></html>",
            "text/html; charset=utf-8");
    });

    store.page("GET", "/", [](Call& call) {
        call.response.set_content("Cratemill 演示商店：店铺 API 在 /api/ 下。\n", "text/plain; charset=utf-8");
    });
}

}

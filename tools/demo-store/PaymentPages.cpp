// Paying a bill as a payment service does: the store API hands out the address of a payment
// page (with a one-time token, since web pages carry no API session); the page shows the bill
// and two links; "确认支付" marks the bill paid and answers with a redirect to the result
// address that the application watches for; the other link leads to a help page.

#include "Shared.h"

#include <httplib.h>

#include <cmath>
#include <sstream>

namespace demo {

namespace {

constexpr std::int64_t TokenLifetime = 30 * 60;

std::string escapeHTML(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string money(double value)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(2);
    text << value;
    return text.str();
}

std::string pageOf(const std::string& title, const std::string& body)
{
    return R"HTML(<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)HTML" + escapeHTML(title) + R"HTML(</title>
<style>
body { margin: 0; font-family: "Noto Sans CJK SC", sans-serif; background: #f2f3f5; color: #333; }
.pay { display: block; margin: 16px; padding: 14px 0; border-radius: 6px; background: #1aad19; color: #fff;
       text-align: center; font-size: 18px; text-decoration: none; }
.card { margin: 16px; padding: 14px 16px; border-radius: 6px; background: #fff; }
.amount { font-size: 30px; font-weight: bold; color: #eb4646; margin: 6px 0; }
.muted { color: #888; font-size: 13px; }
.lines { display: none; margin-top: 10px; border-top: 1px solid #eee; padding-top: 8px; font-size: 14px; }
.lines.open { display: block; }
.line { display: flex; justify-content: space-between; padding: 3px 0; }
.help { display: block; margin: 8px 16px; text-align: center; color: #576b95; font-size: 14px; }
h1 { font-size: 18px; margin: 16px; }
</style></head><body>)HTML" + body + "</body></html>";
}

void answerPage(Call& call, int status, const std::string& title, const std::string& body)
{
    call.response.status = status;
    call.response.set_content(pageOf(title, body), "text/html; charset=utf-8");
}

// The bill a token pays for, or nothing when the token is unknown, spent or too old.
std::optional<std::int64_t> billOfToken(Call& call, std::int64_t billId)
{
    auto token = call.param("token");
    if (!token || token->empty())
        return std::nullopt;
    auto row = call.db.queryOne("SELECT bill_id, created FROM pay_tokens WHERE token = ?1", { *token });
    if (!row || row->integer(0) != billId || row->integer(1) + TokenLifetime < std::int64_t(demo::now()))
        return std::nullopt;
    return row->integer(0);
}

void expired(Call& call)
{
    answerPage(call, 410, "支付链接已失效",
        R"HTML(<h1>支付链接已失效</h1><div class="card">请关闭本页，在订单中重新点击“立即支付”。</div>)HTML");
}

}

void addPaymentPages(DemoStore& store)
{
    store.api("POST", "/api/pay/gopay/([^/]+)", Access::Session, [](Call& call) {
        std::int64_t billId = call.idSegment(1, "订单");
        auto& body = call.body();
        optionalText(body, "terminalId", 100);
        optionalText(body, "userUA", 1000);
        reviewBills(call.db, call.settings, call.storeId);
        auto bill = call.db.queryOne("SELECT status, pay_status FROM bills WHERE id = ?1 AND store_id = ?2", { billId, call.storeId });
        if (!bill)
            refuse(Code::NotFound, "订单不存在");
        if (bill->text(1) == "success")
            return json { { "msg", "该订单已支付" } };
        if (bill->text(0) == "submit")
            refuse(Code::Conflict, "订单尚未审核，审核通过后才能支付");
        if (bill->text(0) != "approve" && bill->text(0) != "delivery")
            refuse(Code::Conflict, "该订单不能支付");
        std::string token = randomToken();
        std::int64_t now = demo::now();
        call.db.run("DELETE FROM pay_tokens WHERE created < ?1", { now - TokenLifetime });
        call.db.run("INSERT INTO pay_tokens (token, bill_id, created) VALUES (?1, ?2, ?3)", { token, billId, now });
        return json { { "payUrl", call.baseURL() + "pay/" + std::to_string(billId) + "?token=" + token } };
    });

    store.page("GET", "/pay/help", [](Call& call) {
        answerPage(call, 200, "支付帮助",
            R"HTML(<h1>支付遇到问题？</h1>
<div class="card">这是 Cratemill 演示商店的支付页，不会真正扣款。点击“确认支付”后订单即标记为已支付，页面会自动关闭并回到订单。</div>
<div class="card">若页面提示“支付链接已失效”，请关闭本页，在订单中重新点击“立即支付”。</div>
<a class="help" href="javascript:history.back()">返回支付</a>)HTML");
    });

    store.page("GET", "/pay/([0-9]{1,18})", [](Call& call) {
        std::int64_t billId = std::stoll(call.segment(1));
        if (!billOfToken(call, billId))
            return expired(call);
        auto bill = call.db.queryOne("SELECT code, supplier_code, total FROM bills WHERE id = ?1", { billId });
        std::string lines;
        for (auto& l : call.db.query("SELECT title, amount, sales_unit, price, is_free FROM bill_lines WHERE bill_id = ?1 ORDER BY is_free, id", { billId }))
            lines += "<div class=\"line\"><span>" + escapeHTML((l.integer(4) ? "[赠品]" : "") + l.text(0)) + " ×" + std::to_string(l.integer(1))
                + escapeHTML(l.text(2)) + "</span><span>" + (l.integer(4) ? std::string("赠送") : "￥" + money(l.real(3) * double(l.integer(1)))) + "</span></div>";
        std::string confirm = "/pay/" + std::to_string(billId) + "/confirm?token=" + escapeHTML(*call.param("token"));
        answerPage(call, 200, "订单支付",
            "<a id=\"confirm\" class=\"pay\" href=\"" + confirm + "\">确认支付</a>"
            "<div class=\"card shopInfo\"><div class=\"muted\">收款方：" + escapeHTML(supplierName(call.db, bill->text(1))) + "</div>"
            "<div class=\"amount\">￥" + money(bill->real(2)) + "</div><div class=\"muted\">订单号：" + escapeHTML(bill->text(0))
            + "（点击查看商品）</div><div class=\"lines\">" + lines + "</div></div>"
            "<a id=\"help\" class=\"help\" href=\"/pay/help\">支付遇到问题？</a>"
            // The application clicks the order information once the page has loaded.
            R"HTML(<script>
function $(selector) {
  var found = document.querySelectorAll(selector);
  return { click: function () { found.forEach(function (e) { e.click(); }); } };
}
document.querySelectorAll('.shopInfo').forEach(function (card) {
  card.addEventListener('click', function () { card.querySelector('.lines').classList.toggle('open'); });
});
</script>)HTML");
    });

    store.page("GET", "/pay/([0-9]{1,18})/confirm", [](Call& call) {
        std::int64_t billId = std::stoll(call.segment(1));
        if (!billOfToken(call, billId))
            return expired(call);
        call.db.run("DELETE FROM pay_tokens WHERE token = ?1", { *call.param("token") });
        call.db.run("UPDATE bills SET pay_status = 'success' WHERE id = ?1", { billId });
        log("bill " + std::to_string(billId) + " paid");
        call.response.set_redirect("cratemill://onBillPayResult?success=true&billId=" + std::to_string(billId), 302);
    });
}

}

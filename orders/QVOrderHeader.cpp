/*
 * Fills the order detail's section header from a header view model. The supplier, sale date and
 * bill number are set once per binding. The status label follows statusSignal for as long as the
 * binding lasts, and both prepareForReuse and rebinding end the previous subscription.
 */
#include "orders/QVOrderHeader.h"

#include "ui/QVHelper.h"

CM_DEFINE_CLASS(QVOrderHeader)

std::shared_ptr<QVOrderHeader> QVOrderHeader::create(std::string reuseIdentifier)
{
    return View::make<QVOrderHeader>({ 0, 0, 375, Height }, std::move(reuseIdentifier));
}

QVOrderHeader::~QVOrderHeader()
{
    m_bindings->dispose();
}

std::string QVOrderHeader::statusText(const std::optional<std::string>& status)
{
    // A missing status gives an empty string; an unlisted key such as "finish" is shown as it is.
    if (!status)
        return std::string();
    if (*status == "submit")
        return "等待处理";
    if (*status == "approve")
        return "等待收货";
    if (*status == "delivery")
        return "已收货";
    if (*status == "cancel")
        return "已取消";
    if (*status == "layup")
        return "已搁置";
    if (*status == "disable")
        return "审核不通过";
    return *status;
}

void QVOrderHeader::prepareForReuse()
{
    QVBaseTableViewHeaderFooterView::prepareForReuse();
    m_bindings->dispose();
    m_bindings = rx::CompositeDisposable::create();
    m_viewModel.reset();
}

void QVOrderHeader::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    auto header = std::dynamic_pointer_cast<QVOrderMainViewModel>(viewModel);
    // Rebinding the same header keeps the live subscription. A view model of another type casts to
    // null and clears the binding.
    if (header && header == m_viewModel)
        return;
    m_bindings->dispose();
    m_bindings = rx::CompositeDisposable::create();
    m_viewModel = header;
    if (!header)
        return;
    if (auto l = agentLab())
        l->setText(header->agentName().value_or(std::string()));
    if (auto l = dateLab())
        l->setText(header->saleDate() ? QVHelper::dateToString(*header->saleDate(), std::string("yyyy-MM-dd")) : std::string());
    if (auto l = orderLab())
        l->setText(header->code().value_or(std::string()));
    // Only the label is captured, and weakly, so a label that is gone skips the update while the
    // subscription stays.
    std::weak_ptr<ui::Label> status = statusLab();
    m_bindings->add(header->statusSignal().subscribeNext([status](const std::optional<std::string>& value) {
        if (auto l = status.lock())
            l->setText(statusText(value));
    }));
}

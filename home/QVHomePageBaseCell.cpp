/*
 * Defines the base row class; create makes a 375 × 44 cell with the given reuse identifier.
 */
#include "home/QVHomePageBaseCell.h"

CM_DEFINE_CLASS(QVHomePageBaseCell)

std::shared_ptr<QVHomePageBaseCell> QVHomePageBaseCell::create(std::string reuseIdentifier)
{
    return View::make<QVHomePageBaseCell>({ 0, 0, 375, 44 }, std::move(reuseIdentifier));
}

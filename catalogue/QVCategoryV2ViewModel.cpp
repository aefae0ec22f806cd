/*
 * Reads a section's title from its own node, empty when there is none.
 */
#include "catalogue/QVCategoryV2ViewModel.h"

CM_DEFINE_CLASS(QVCategoryV2ViewModel)

std::string QVCategoryV2ViewModel::sectionTitle() const
{
    return m_categoryObj ? m_categoryObj->title().value_or("") : std::string();
}

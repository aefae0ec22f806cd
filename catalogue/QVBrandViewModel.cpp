/*
 * Class definition for QVBrandViewModel; all its members are declared in the header.
 */
#include "catalogue/QVBrandViewModel.h"

CM_DEFINE_CLASS(QVBrandViewModel)

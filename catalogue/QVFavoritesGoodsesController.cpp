#include "catalogue/QVFavoritesGoodsesController.h"

CM_DEFINE_CLASS(QVFavoritesGoodsesController)

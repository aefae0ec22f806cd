#pragma once

// Registers the scenes of "Category" (the second design's page, and the first design's under its
// class name) with their cells, and the nib "QVCategoryV2HeaderCell".
void registerCategoryScenes();

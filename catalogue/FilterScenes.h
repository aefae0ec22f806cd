#pragma once

// Registers the filter panel: "Search" scene "QVFilterController" (with its prototype rows
// "QVFilterBrandCell" and "QVFilterSeriesCell") and the nib "QVFilterSeriesHeaderView".
void registerFilterScenes();

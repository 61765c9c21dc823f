#pragma once
// The commands the views handle themselves: their tool bars, their context menus and the main
// window's View menu, which hands them to the active view. Macros and stored tool bar layouts
// name them by number, so the numbers never change; each is defined here and nowhere else
// (scripts/check-command-ids.sh). The view's own Copy and export commands are CKavView's
// (plotting/frame/kav_view.h), the main window's in app/shell/command_ids.h.

enum ViewCommandId : int {
    // Line plots: zoom, paging, scrolling, cursor and memo.
    ID_UNZOOM = 2105,
    ID_SCALE_VERTICALLY = 2106,
    ID_LINE_CHART = 32803,
    ID_SCROLL_DOWN = 32824,
    ID_SCROLL_UP = 32825,
    ID_EXPAND_VERTICALLY = 32835,
    ID_CONTRACT_VERTICALLY = 32836,
    ID_EXPAND_HORIZONTALLY = 32837,
    ID_CONTRACT_HORIZONTALLY = 32838,
    ID_ZOOM_TO_COORDINATES = 32839,
    ID_RMS = 32840,
    ID_HIDE_CURSOR = 32927,
    ID_TOGGLE_MEMO = 32928,
    ID_TOGGLE_MEMO_MENU = 32936,
    ID_SCROLL_RIGHT = 57680,
    ID_SCROLL_LEFT = 57681,
    ID_PAGE_LEFT = 59394,
    ID_PAGE_RIGHT = 59395,

    // Spectrum plots.
    ID_TRUNCATE = 32896,
    ID_AUTO_SCALE_ON_FRAME_CHANGE = 32959,

    // Text views: font, concentration and weather units, style, low confidence data.
    ID_UNITS_PPM_METERS = 32814,
    ID_UNITS_PPB_METERS = 32815,
    ID_UNITS_PPM = 32826,
    ID_UNITS_PPB = 32827,
    ID_UNITS_MICROGRAMS_PER_CUBIC_METER = 32828,
    ID_UNITS_MILLIGRAMS_PER_CUBIC_METER = 32829,
    ID_FONT = 32867,
    ID_WEATHER_ENGLISH = 32906,
    ID_WEATHER_METRIC = 32909,
    ID_LOW_CONFIDENCE = 32912,
    ID_USE_GLOBAL_VIEW_OPTIONS = 32923,
    ID_STYLE_STANDARD = 32985,
    ID_STYLE_TO16 = 32986,

    // The chemical order of the chemical-sort views and stepping through their chemicals.
    ID_SORT_BY_PERCENT_OF_TRIGGER = 32777,
    ID_SORT_BY_CONCENTRATION = 32808,
    ID_SORT_BY_ALARM_CLASS = 32809,
    ID_SORT_SELECTED_CHEMICALS = 32817,
    ID_SORT_ALPHABETICAL = 32934,
    ID_SORT_DEFAULT_ORDER = 32935,
    ID_SORT_BY_CONCENTRATION_AND_GOF = 32981,
    ID_PREVIOUS_CHEMICAL = 32947,
    ID_NEXT_CHEMICAL = 32948,
    ID_PREVIOUS_SELECTED_CHEMICAL = 32954,
    ID_NEXT_SELECTED_CHEMICAL = 32955,

    // The concentrations chart.
    ID_CHART_ERROR_RANGE = 32801,
    ID_CHART_2D_BARS = 32804,
    ID_CHART_3D_BARS = 32805,
    ID_CHART_NUMERIC_DISPLAY = 32812,
    ID_CHART_PERCENT_OF_TRIGGER = 32862,

    // The history graph's chemical list, the rose's tool bar controls.
    ID_HISTORY_CHEMICAL_LIST = 2140,
    ID_ROSE_SCALE_ON_CONCENTRATION = 2141,
    ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL = 2142,
    ID_ROSE_CHEMICAL_LIST = 2143,
    ID_ROSE_START_FRAME = 2144,
    ID_ROSE_END_FRAME = 2145,
    ID_ROSE_AVERAGE_FRAMES = 2146,

    // The summary or the detailed report (text results, rose); show below detection limit as zero.
    ID_DETAILED_RESULTS = 32818,
    ID_SHOW_BDL_AS_ZERO = 32904,

    // The chemical setup's text view: the detailed chemical setup.
    ID_DETAILED_CHEMICAL_SETUP = 32831,
};

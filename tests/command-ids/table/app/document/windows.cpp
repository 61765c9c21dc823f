// Pairs each window's text with a command number, named or literal.
constexpr CAnalysisWindow kAnalysisWindows[] = {
    {"Concentrations", ID_WINDOW_CONCENTRATIONS},
    {"NEA Noise", 32866},
};

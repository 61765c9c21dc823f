#pragma once
// What the history graph reads of a concentration history: the displayed chemicals' entries over
// the frames shown, read once and kept until the document changes or another window or list is
// drawn (blinking repaints reuse it); from them each chemical's range of values, a hash of each
// frame, and each trace's pixels over a layout, kept while nothing they are computed from changes.

#include "views/history/history_graph_layout.h"
#include "views/history/history_trace_shape.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CConcentrationHistory;

class CHistoryGraphData {
public:
    // Reads the displayed chemicals' entries over frames first..last, unless they are read already.
    void Read(const CConcentrationHistory& history, int first, int last, const std::vector<std::string>& displayed);
    // The history changed: the next Read reads it again.
    void Forget();

    // Per frame of the window, a hash of what the window holds there.
    const std::vector<uint64_t>& FrameHashes();

    // The highest and lowest values of the displayed chemicals over the window, and the chemicals
    // that hold them (empty: none; a signed axis without any value answers 0 for both).
    struct CFoundRange {
        double maximum = 0.0, minimum = 0.0;
        std::string maximumName, minimumName;
    };
    CFoundRange FindRange(bool signedAxis, bool includeInvalid, bool showBdlAsZero);

    // Each displayed chemical's trace over the layout (null: the chemical has no entry in the
    // history), its points radius wide.
    std::vector<const CHistoryTraceShape*> TraceShapes(const CHistoryGraphLayout& layout, int radius);

private:
    struct CTracePoint;
    struct CCachedEntry {
        enum EState : uint8_t { kNoEntry, kEntry, kExcluded };
        float concentration = 0.0f;
        float detectionLimit = 0.0f;
        EState state = kNoEntry;
    };
    struct CWindow {
        const CConcentrationHistory* history = nullptr;
        int first = 0, last = -1, slotCount = -1, historyFirst = 0;
        std::vector<std::string> names;
        std::vector<char> frameValid;
        std::vector<std::vector<CCachedEntry>> entries;
        bool valid = false;
    };
    // The frames of one pixel column [begin, end) and, of all but its first, whether each is a
    // value and their lowest, highest and last value.
    struct CColumn {
        size_t begin = 0, end = 0;
        bool restAreValues = true;
        double restMin = 1e300, restMax = -1e300, restLast = 0.0;
    };
    struct CColumnKey {
        unsigned generation;
        int first, last, lastX, firstX;
        bool showBdlAsZero, lowConfidence;
        int axisMode;
        double factor;
        bool operator==(const CColumnKey&) const = default;
    };
    struct CColumnCache {
        std::vector<std::optional<CColumnKey>> keys;
        std::vector<std::vector<CColumn>> columns;
    };
    // isValue(k, v): whether frame k of the window is a value, and which (called per frame, so a
    // template rather than a std::function).
    template <typename IsValue>
    const std::vector<CColumn>& ColumnsOf(size_t index, const CHistoryGraphLayout& l, const std::vector<int>& xs,
                                          double factor, const IsValue& isValue);
    // What a trace's pixels are computed from: its shape is kept while they hold.
    struct CTraceShapeKey {
        unsigned generation;
        int first, last, plotLeft, plotBottom, xDivision, yDivision, framesPerWindow;
        double top, bottom, divisionValue;
        bool showBdlAsZero, lowConfidence;
        int axisMode;
        double factor;
        int radius;
        bool operator==(const CTraceShapeKey&) const = default;
    };
    struct CTraceShapes {
        std::vector<std::optional<CTraceShapeKey>> keys;
        std::vector<CHistoryTraceShape> shapes;
    };
    // Computes displayed chemical i's trace over the frames at xs, its values times factor.
    void BuildTraceShape(CHistoryTraceShape& shape, size_t i, const CHistoryGraphLayout& l, const std::vector<int>& xs,
                         double factor, int r);
    // The range of a displayed chemical's finite values over the frames shown, as the history's
    // range searches give it; false when it has no entry there.
    bool FindChemicalRange(size_t index, bool includeInvalid, bool showBdlAsZero, float& low, float& high) const;

    CWindow m_window;
    unsigned m_generation = 0;
    std::vector<uint64_t> m_frameHashes;
    unsigned m_frameHashesGeneration = 0;
    // Each displayed chemical's range of values over the window (none: no entry there), per
    // reading of the window and the settings that choose the values.
    struct CRangeCache {
        bool valid = false;
        unsigned generation = 0;
        bool includeInvalid = false, showBdlAsZero = false;
        std::vector<std::optional<std::pair<float, float>>> ranges;
    };
    CRangeCache m_ranges;
    CColumnCache m_columns;
    CTraceShapes m_shapes;
};

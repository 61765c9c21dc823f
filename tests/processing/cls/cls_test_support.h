/*
 * Builds solver input in memory and captures status messages for the CLS tests. SourceAxis makes
 * an axis, AbsorbanceOf puts values on it and Chemical fills in one chemical's terms.
 * CCapturedStatusLog takes over the status log when constructed and hands it back when destroyed,
 * so nested ones must end in reverse order.
 */
#pragma once
// Small pieces the CLS tests share: a source axis, setups, reference files and a status log
// that keeps its lines.

#include "core/spectra/absorbance.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/double_vector.h"
#include "platform/status_reporting.h"
#include "processing/cls/cls_setup_terms.h"

#include <string>
#include <vector>

// Keeps the status log lines while it lives.
class CCapturedStatusLog : public IStatusLogSink {
public:
    CCapturedStatusLog()
    {
        // The former sink and switch are saved before being replaced; logging is then turned on,
        // whatever an earlier test left set.
        m_previousSink = GetStatusLogSink();
        m_previousOn = GetLogStatusMessages();
        SetStatusLogSink(this);
        SetLogStatusMessages(true);
    }
    ~CCapturedStatusLog() override
    {
        SetStatusLogSink(m_previousSink);
        SetLogStatusMessages(m_previousOn);
    }
    void Write(const std::string& text) override { lines.push_back(text); }
    // Looks within single lines, so text split over two lines is not found. Old lines still count
    // until the caller clears them.
    bool Has(const std::string& text) const
    {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    IStatusLogSink* m_previousSink = nullptr;
    bool m_previousOn = true;
};

// An absorbance axis of n points from first, spacing resolution / 2.
inline CProcessingSourceParameters SourceAxis(double resolution, int n, double first)
{
    CProcessingSourceParameters p;
    p.Axis().SetFrequencyAxis(resolution, n, first, 3);
    p.Acquisition().SetDataKind(3);
    return p;
}

inline CAbsorbance AbsorbanceOf(const CProcessingSourceParameters& axis, const std::vector<double>& values)
{
    CAbsorbance a;
    a.GetSourceParameters() = axis;
    // Sets the point count again from values, so that axis and data agree in length even when the
    // given axis has another count.
    a.GetSourceParameters().Axis().SetFrequencyAxis(axis.Axis().GetResolution(), static_cast<int>(values.size()),
                                             axis.Axis().GetFirstWavenumber(), 3);
    a.AllocateData(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) (*a.GetData())[static_cast<uint32_t>(i)] = values[i];
    a.SetComputed(1);
    return a;
}

inline CClsChemicalTerms Chemical(const std::string& name, float cpl, float factor = 3.0f,
                                  const std::string& file = {}, float to16 = 0.0f)
{
    CClsChemicalTerms c;
    c.name = name;
    c.referenceFile = file;
    c.referenceCpl = cpl;
    c.detectionLimitFactor = factor;
    c.to16DetectionLimit = to16;
    return c;
}

/*
 * Builds the views of this folder from their class names. One table pairs each name with a
 * function that makes the view; the list of names and the lookup both read that table, so a name
 * that is listed can also be created.
 */
#include "plotting/spectrum/spectrum_views.h"

#include "plotting/spectrum/interferogram_file_header_view.h"
#include "plotting/spectrum/interferogram_view.h"
#include "plotting/spectrum/spectrum_view.h"

#include <functional>
#include <utility>
#include <vector>

namespace {
template <class View>
std::unique_ptr<CKavView> Make()
{
    return std::make_unique<View>();
}

const std::vector<std::pair<QString, std::function<std::unique_ptr<CKavView>()>>>& Makers()
{
    // Built on the first call, so code that runs during static initialization still finds it
    // filled. The order of the rows is the order of the names handed out.
    static const std::vector<std::pair<QString, std::function<std::unique_ptr<CKavView>()>>> makers = {
        {"CSpectrumView", Make<CSpectrumView>},
        {"CAbsorbanceSpectrumView", Make<CAbsorbanceSpectrumView>},
        {"CTransmittanceSpectrumView", Make<CTransmittanceSpectrumView>},
        {"CSingleBeamSpectrumView", Make<CSingleBeamSpectrumView>},
        {"CSingleBeamBackSpectrumView", Make<CSingleBeamBackSpectrumView>},
        {"CArbitrarySpectrumView", Make<CArbitrarySpectrumView>},
        {"CInterferogramView", Make<CInterferogramView>},
        {"CInterferogramBackView", Make<CInterferogramBackView>},
        {"CInterferogramFileHeaderView", Make<CInterferogramFileHeaderView>},
    };
    return makers;
}
} // namespace

const QStringList& SpectrumFolderViewClassNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto& maker : Makers()) list << maker.first;
        return list;
    }();
    return names;
}

// The comparison is exact and case-sensitive; the caller owns the view and must check for null
// before using it.
std::unique_ptr<CKavView> CreateSpectrumFolderView(const QString& className)
{
    for (const auto& maker : Makers())
        if (maker.first == className) return maker.second();
    return nullptr;
}

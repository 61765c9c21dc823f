/*
 * Ties each optional sub-header and record block kind to its presence flag and to the factory that
 * makes its object. Constant tables indexed by the enum value give flag offsets and message texts;
 * factory arrays indexed the same way, and one shared layout pointer, can be replaced while the
 * program runs. A Register call overwrites the slot of its kind, and later Create calls run
 * whatever the slot then holds.
 */
#include "core/results/results_file_parts.h"

#include "core/results/data_to_save_sub_header.h"
#include "core/results/frame_dependent_block.h"
#include "core/results/processing_source_sub_header.h"

#include <array>

namespace {
struct SubHeaderInfo {
    int flagOffset;
    const char* description;
};
// Rows stand in enum order, because the enum value is the index: DataToSave is 6 and so finds 874.
// A new kind needs its row at the same position as its enumerator.
constexpr std::array<SubHeaderInfo, kResultsSubHeaderCount> kSubHeaders{{
    {840, "the emission-rate parameters"},
    {842, "the chemical definitions"},
    {844, "the CLS parameters"},
    {846, "the processing source parameters"},
    {866, "the adaptive background filtering parameters"},
    {872, "the NEA noise regions"},
    {874, "the data to save"},
    {876, "the water line alignment parameters"},
    {878, "the spectral library search parameters"},
}};
// The emission-rate block has no flag in the frame part, so callers must test for -1 before they
// use the value as an offset.
constexpr std::array<int, kResultsRecordBlockCount> kBlockFlags{{-1, 18, 20, 22, 24, 26}};

std::array<ResultsSubHeaderFactory, kResultsSubHeaderCount>& SubHeaderFactories()
{
    // Built on first use, so a registration made during static initialisation finds the array
    // ready. The initialiser runs once and cannot undo a later replacement of a built-in.
    static std::array<ResultsSubHeaderFactory, kResultsSubHeaderCount> factories = [] {
        std::array<ResultsSubHeaderFactory, kResultsSubHeaderCount> f;
        f[static_cast<int>(EResultsSubHeader::ProcessingSource)] = [] {
            return std::make_unique<CProcessingSourceResultsFileHeader>();
        };
        f[static_cast<int>(EResultsSubHeader::DataToSave)] = [] {
            return std::unique_ptr<CResultsFileSubHeader>(CDataToSaveResultsFileHeader::Create());
        };
        return f;
    }();
    return factories;
}

std::array<ResultsRecordBlockFactory, kResultsRecordBlockCount>& BlockFactories()
{
    static std::array<ResultsRecordBlockFactory, kResultsRecordBlockCount> factories = [] {
        std::array<ResultsRecordBlockFactory, kResultsRecordBlockCount> f;
        f[static_cast<int>(EResultsRecordBlock::FrameDependentParameters)] = [](const CResultHdr*) {
            return std::make_unique<CFrameDependentParametersBlock>();
        };
        return f;
    }();
    return factories;
}

std::shared_ptr<const CClsRegionResultsLayout>& ClsLayout()
{
    static std::shared_ptr<const CClsRegionResultsLayout> layout;
    return layout;
}
} // namespace

int GetSubHeaderFlagOffset(EResultsSubHeader kind)
{
    return kSubHeaders.at(static_cast<size_t>(kind)).flagOffset;
}

const char* GetSubHeaderDescription(EResultsSubHeader kind)
{
    return kSubHeaders.at(static_cast<size_t>(kind)).description;
}

void RegisterResultsSubHeader(EResultsSubHeader kind, ResultsSubHeaderFactory factory)
{
    SubHeaderFactories().at(static_cast<size_t>(kind)) = std::move(factory);
}

std::unique_ptr<CResultsFileSubHeader> CreateResultsSubHeader(EResultsSubHeader kind)
{
    const auto& factory = SubHeaderFactories().at(static_cast<size_t>(kind));
    // An empty std::function throws when called, hence the test; an unregistered kind gives null,
    // while a value outside the enum makes at() throw.
    return factory ? factory() : nullptr;
}

bool CResultsRecordBlock::MayAppear(const CResultHdr&) const
{
    return true;
}

int GetRecordBlockFlagOffset(EResultsRecordBlock kind)
{
    return kBlockFlags.at(static_cast<size_t>(kind));
}

void RegisterResultsRecordBlock(EResultsRecordBlock kind, ResultsRecordBlockFactory factory)
{
    BlockFactories().at(static_cast<size_t>(kind)) = std::move(factory);
}

std::unique_ptr<CResultsRecordBlock> CreateResultsRecordBlock(EResultsRecordBlock kind, const CResultHdr* header)
{
    const auto& factory = BlockFactories().at(static_cast<size_t>(kind));
    return factory ? factory(header) : nullptr;
}

void RegisterClsRegionResultsLayout(std::shared_ptr<const CClsRegionResultsLayout> layout)
{
    ClsLayout() = std::move(layout);
}

std::shared_ptr<const CClsRegionResultsLayout> GetClsRegionResultsLayout()
{
    return ClsLayout();
}

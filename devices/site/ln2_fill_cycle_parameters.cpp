// The fill-cycle settings keep their own settings section ("LiquidNitrogenController",
// machine-wide with the per-user fallback): loading and saving it is what Load and Save are for.
#include "devices/site/ln2_fill_cycle_parameters.h"

#include "platform/settings_store.h"

#include <string>

namespace {
// The section and entry names below are the keys of stored settings: Load and Save must share
// them, and a renamed key no longer finds the value saved under the old one.
constexpr const char* kFillCycleSection = "LiquidNitrogenController";
constexpr const char* kSecondsToFill = "NumberOfSecondsToFill";
constexpr const char* kSecondsToWait = "NumberOfSecondsToWait";
constexpr const char* kConsecutiveCycles = "MaximumNumberOfConsecutiveLn2FillCycles";
constexpr const char* kCloseFills = "MaximumTemporallyCloseFillOperations";
constexpr const char* kSuppressionMinutes = "FillOperationSuppressionDurationInMinutes";

int AtLeastOne(int value) { return value < 1 ? 1 : value; }

// An unsigned 32-bit value kept as decimal text; 0 becomes 1.
uint32_t ReadUnsigned(const char* entry, uint32_t defaultValue)
{
    // The default goes in as text too, so a stored value and the default take the same path
    // through the parse.
    const std::string text = GetMigratedProfileString(kFillCycleSection, entry, std::to_string(defaultValue));
    uint32_t value = defaultValue;
    try {
        // Parsing in 64 bits lets the whole unsigned range through, up to 4294967295, which a
        // 32-bit int would not hold. Text without a leading number, or a number too large even for
        // 64 bits, throws and leaves the default in place.
        const long long parsed = std::stoll(text);
        value = static_cast<uint32_t>(parsed);
    } catch (...) {
        // Text that is not a number keeps the default value.
    }
    return value == 0 ? 1 : value;
}
} // namespace

void CLiquidNitrogenFillCycleParameters::Load()
{
    // The defaults given here repeat the member initializers in the header; change both together.
    m_nSecondsToFill = AtLeastOne(GetMigratedProfileInt(kFillCycleSection, kSecondsToFill, 10));
    m_nSecondsToWait = AtLeastOne(GetMigratedProfileInt(kFillCycleSection, kSecondsToWait, 25));
    m_nMaximumConsecutiveCycles = AtLeastOne(GetMigratedProfileInt(kFillCycleSection, kConsecutiveCycles, 45));
    m_nMaximumTemporallyCloseFills = ReadUnsigned(kCloseFills, 3);
    m_nSuppressionDurationMinutes = ReadUnsigned(kSuppressionMinutes, 240);
}

void CLiquidNitrogenFillCycleParameters::Save() const
{
    // The members are written as they stand; the lower limit of 1 is applied by Load, not here.
    WriteMachineProfileInt(kFillCycleSection, kSecondsToFill, m_nSecondsToFill);
    WriteMachineProfileInt(kFillCycleSection, kSecondsToWait, m_nSecondsToWait);
    WriteMachineProfileInt(kFillCycleSection, kConsecutiveCycles, m_nMaximumConsecutiveCycles);
    // The unsigned values go out as decimal text, the form ReadUnsigned parses.
    WriteMachineProfileString(kFillCycleSection, kCloseFills, std::to_string(m_nMaximumTemporallyCloseFills));
    WriteMachineProfileString(kFillCycleSection, kSuppressionMinutes, std::to_string(m_nSuppressionDurationMinutes));
}

int64_t CLiquidNitrogenFillCycleParameters::GetSuppressionThresholdSeconds() const
{
    // With the defaults: 4 x (10 + 25) x (3 - 1) x 45 = 12600. The casts come before the sum and
    // the subtraction, so both are done in signed 64 bits. A close-fill limit of 1 makes the whole
    // product 0.
    return 4 * (static_cast<int64_t>(m_nSecondsToFill) + m_nSecondsToWait) *
           (static_cast<int64_t>(m_nMaximumTemporallyCloseFills) - 1) * m_nMaximumConsecutiveCycles;
}

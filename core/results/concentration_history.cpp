/*
 * Keeps chemical results and frame data in rings addressed by frame number. AddFrameResult feeds
 * both: it creates a chemical's ring when the name is new, adds the entry there, then records the
 * frame's time and validity in a ring shared by all chemicals. Each ring has its own first frame
 * and offset, which Slide advances and HistoryRingIndex turns into a slot. Slots remember their
 * frame number so that lookups can reject a stale one. FindRange joins the two kinds of ring for
 * both min/max searches.
 */
#include "core/results/concentration_history.h"

#include "core/time/zoned_time.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kGrowStep = 500;

// Moves the window on when the frame lies a whole capacity or more past the first one.
void Slide(int frame, int& first, int64_t& offset, int64_t capacity)
{
    // With capacity 5 and first frame 10, frame 14 still fits; frame 15 is the first to move the
    // window.
    if (static_cast<int64_t>(frame) - first < capacity) return;
    const int oldFirst = first;
    first = static_cast<int>(frame - capacity + 1);
    // The offset advances by as much as the first frame did, modulo the capacity, so frames that
    // stay keep their slots. In the example, frame 15 makes first 11 and offset 1: frame 11 stays
    // in slot 1, and frame 15 gets (1 + 15 - 11) % 5 = 0, the slot frame 10 had.
    offset = static_cast<int64_t>(std::fmod(static_cast<double>(offset + (frame - oldFirst) - capacity + 1),
                                            static_cast<double>(capacity)));
}

template <typename T>
std::unique_ptr<T>& SlotAt(std::vector<std::unique_ptr<T>>& slots, int64_t index)
{
    const auto i = static_cast<size_t>(index);
    if (i >= slots.size()) {
        // Capacity grows in whole steps: index 500 reserves 1000 slots. Growth moves only the
        // owning pointers, so frame data already handed out stays at its address.
        if (i >= slots.capacity()) slots.reserve((i / kGrowStep + 1) * kGrowStep);
        slots.resize(i + 1);
    }
    return slots[i];
}

template <typename T>
T* SlotOrNull(const std::vector<std::unique_ptr<T>>& slots, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(slots.size())) return nullptr;
    return slots[static_cast<size_t>(index)].get();
}

} // namespace

int64_t HistoryRingIndex(int64_t offset, int64_t frame, int64_t first, int64_t capacity)
{
    // The sums are whole numbers far below 2^53, where the floating remainder is exact: the
    // integer one gives the same index (sign of the dividend included), and the common case, a
    // frame inside the ring, needs no division at all.
    const int64_t position = offset + frame - first;
    // Callers turn away frames before the first one beforehand, because a negative position would
    // give a negative remainder and no valid slot.
    if (position >= 0 && position < capacity) return position;
    return position % capacity;
}

CConcentrationHistoryFrameData::CConcentrationHistoryFrameData()
    : time(ComputerLocalFieldsToTimeT(1971, 1, 1, 0, 0, 0))
{
}

void CConcentrationHistoryChemicalHistory::Add(int frame, float mass, float limit,
                                               const CConcentrationHistoryChemicalInformation& entry)
{
    // Mass and limit belong to the chemical, not the frame: the latest call wins, even if its
    // frame is then dropped as too old.
    molecularMass = mass;
    detectionLimit = limit;
    if (m_entries.empty()) m_first = frame;
    Slide(frame, m_first, m_offset, m_capacity);
    // Frames before the first kept one are outside the history.
    if (frame < m_first) return;
    const auto i = static_cast<size_t>(HistoryRingIndex(m_offset, frame, m_first, m_capacity));
    if (i >= m_entries.size()) {
        m_entries.resize(i + 1);
        // Slots skipped by a gap in the frame numbers are marked as holding none, so GetEntry
        // returns null for them.
        m_frameOf.resize(i + 1, INT32_MIN);
    }
    m_entries[i] = entry;
    m_frameOf[i] = frame;
}

CConcentrationHistoryChemicalInformation* CConcentrationHistoryChemicalHistory::GetEntry(int frame) const
{
    if (m_entries.empty() || frame < m_first) return nullptr;
    const int64_t i = HistoryRingIndex(m_offset, frame, m_first, m_capacity);
    // The slot's frame must match: if a chemical got no result for a frame, its slot may still
    // hold the entry from a whole ring earlier.
    if (i < 0 || i >= static_cast<int64_t>(m_entries.size()) || m_frameOf[static_cast<size_t>(i)] != frame) return nullptr;
    // The history hands out its entries for change; the deque's blocks never move.
    return const_cast<CConcentrationHistoryChemicalInformation*>(&m_entries[static_cast<size_t>(i)]);
}

void CConcentrationHistory::AddFrameResult(const std::string& name, int frame, int64_t frameTime, int valid,
                                           float molecularMass, float detectionLimit,
                                           const CConcentrationHistoryChemicalInformation& entry)
{
    auto& chemical = m_chemicals[name];
    if (!chemical) {
        m_names.push_back(name);
        chemical = std::make_unique<CConcentrationHistoryChemicalHistory>();
        chemical->SetCapacity(m_capacity);
    }
    // The chemical's ring slides only when that chemical gets a result, so its window can differ
    // from the shared one. A new chemical may even start at a frame that the shared ring drops
    // below.
    chemical->Add(frame, molecularMass, detectionLimit, entry);

    if (m_frames.empty()) m_first = frame;
    Slide(frame, m_first, m_offset, m_capacity);
    if (frame < m_first) return;
    auto& slot = SlotAt(m_frames, HistoryRingIndex(m_offset, frame, m_first, m_capacity));
    // A reused slot is overwritten in place, so a pointer obtained from GetFrameData later shows
    // the newer frame.
    if (slot) {
        slot->time = frameTime;
        slot->valid = valid;
    } else {
        slot = std::make_unique<CConcentrationHistoryFrameData>(frameTime, valid);
    }
    slot->frame = frame;
}

void CConcentrationHistory::SetCapacity(int64_t frames)
{
    // The capacity is copied into each chemical's ring when that ring is created, and slot
    // positions depend on it. A call made once data exists, or with a value of zero or less, is
    // ignored.
    if (m_frames.empty() && m_chemicals.empty() && frames > 0) m_capacity = frames;
}

float CConcentrationHistory::GetMolecularMass(const std::string& name) const
{
    const CConcentrationHistoryChemicalHistory* chemical = LookupChemical(name);
    return chemical ? chemical->molecularMass : 0.0f;
}

CConcentrationHistoryChemicalHistory* CConcentrationHistory::LookupChemical(const std::string& name) const
{
    const auto found = m_chemicals.find(name);
    return found == m_chemicals.end() ? nullptr : found->second.get();
}

CConcentrationHistoryFrameData* CConcentrationHistory::GetFrameData(int frame) const
{
    if (m_frames.empty() || frame < m_first) return nullptr;
    CConcentrationHistoryFrameData* data = SlotOrNull(m_frames, HistoryRingIndex(m_offset, frame, m_first, m_capacity));
    return data && data->frame == frame ? data : nullptr;
}

CConcentrationHistoryChemicalInformation* CConcentrationHistory::GetChemicalFrameInformation(const std::string& name,
                                                                                             int frame) const
{
    const CConcentrationHistoryChemicalHistory* chemical = LookupChemical(name);
    return chemical ? chemical->GetEntry(frame) : nullptr;
}

void CConcentrationHistory::GetNextChemical(int& position, std::string& name,
                                            CConcentrationHistoryChemicalHistory*& history) const
{
    // An out-of-range position ends the walk with a null history and leaves the name untouched.
    if (position < 1 || position > static_cast<int>(m_names.size())) {
        position = 0;
        history = nullptr;
        return;
    }
    name = m_names[static_cast<size_t>(position - 1)];
    history = LookupChemical(name);
    // Chemicals come in the order they were first added; with two names the position goes 1, 2, 0.
    position = position == static_cast<int>(m_names.size()) ? 0 : position + 1;
}

bool CConcentrationHistory::FindMinMax(const std::string& name, int from, int to, bool includeInvalid, float& minimum,
                                       int& minimumFrame, float& maximum, int& maximumFrame) const
{
    return FindRange(name, from, to, includeInvalid, false, minimum, minimumFrame, maximum, maximumFrame);
}

bool CConcentrationHistory::FindMinMaxWithDetectionLimit(const std::string& name, int from, int to,
                                                         bool includeInvalid, float& minimum, int& minimumFrame,
                                                         float& maximum, int& maximumFrame) const
{
    return FindRange(name, from, to, includeInvalid, true, minimum, minimumFrame, maximum, maximumFrame);
}

bool CConcentrationHistory::FindRange(const std::string& name, int from, int to, bool includeInvalid,
                                      bool withDetectionLimit, float& minimum, int& minimumFrame, float& maximum,
                                      int& maximumFrame) const
{
    const CConcentrationHistoryChemicalHistory* chemical = LookupChemical(name);
    // Computed in 64 bits because the first frame plus the slot count can exceed the int range.
    const int64_t last = static_cast<int64_t>(m_first) + static_cast<int64_t>(m_frames.size()) - 1;
    if (!chemical || to < from || to < m_first || from > last) return false;
    // These start values give way to the first entry found. If every frame in the range lacks an
    // entry, the result is still true, with the limits at 1e38 and -1e38 and the frame numbers
    // unset.
    minimum = 1e38f;
    maximum = -1e38f;
    const int end = static_cast<int>(std::min<int64_t>(to, last));
    for (int f = std::max(from, m_first); f <= end; ++f) {
        const CConcentrationHistoryChemicalInformation* entry = chemical->GetEntry(f);
        if (!entry) continue;
        const CConcentrationHistoryFrameData* frame = GetFrameData(f);
        // Exclusion zeroes a value even when invalid frames are included. A frame without frame
        // data counts as invalid.
        const bool zeroed = entry->exclusion != 0 || (!includeInvalid && (!frame || frame->valid == 0));
        float low = zeroed ? 0.0f : entry->concentration;
        float high = low;
        if (!zeroed && withDetectionLimit) {
            // A concentration of 2 with a detection limit of 5 spans 2 to 5, so one frame can
            // supply both the minimum and the maximum.
            low = std::min(entry->concentration, entry->detectionLimit);
            high = std::max(entry->concentration, entry->detectionLimit);
        }
        if (low < minimum) {
            minimum = low;
            minimumFrame = f;
        }
        if (high > maximum) {
            maximum = high;
            maximumFrame = f;
        }
    }
    return true;
}

void CConcentrationHistory::RemoveAll()
{
    // Destroys the chemical histories and frame data, so pointers obtained earlier must not be
    // used afterwards. The next frame added becomes the first one, and until then the capacity can
    // be set again.
    m_chemicals.clear();
    m_frames.clear();
    m_names.clear();
}

/*
 * Sums interferograms sample by sample and divides by the number accepted when the mean is asked
 * for. SetIntfgmSize has to come first, as AddInterferogram throws without the sums. Sums and mean
 * share one buffer, and a flag tells which of the two it holds, so scans can still be added after
 * the mean was taken.
 */
#include "core/interferogram/co_add.h"

#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cmath>
#include <new>

void CCoAdd::SetIntfgmSize(long n)
{
    m_report.Clear();
    if (n < 512 || n > 65536) {
        m_report.Box("Input out of range in CCoAdd::SetIntfgmSize(long n)");
        throw CCoAddError("CCoAdd::SetIntfgmSize: size out of range");
    }
    // The sums are allocated once; a larger size later needs a larger block.
    if (!m_sums || n > m_allocated) {
        // The old block is freed even if the allocation fails, so the allocated size then drops to
        // 0.
        m_sums.reset(new (std::nothrow) float[n]);
        if (!m_sums) {
            m_allocated = 0;
            m_report.Box("Memory error in CCoAdd::SetIntfgmSize(long n)");
            throw CCoAddError("CCoAdd::SetIntfgmSize: no memory");
        }
        m_allocated = static_cast<int32_t>(n);
    }
    m_size = static_cast<int32_t>(n);
    m_accepted = m_rejected = m_spare = m_amplitudeRejections = m_positionRejections = 0;
    m_averaged = false;
    std::fill(m_sums.get(), m_sums.get() + m_size, 0.0f);
}

int CCoAdd::AddInterferogram(const float* interferogram)
{
    if (!m_sums || !interferogram) throw CCoAddError("CCoAdd::AddInterferogram: no interferogram size set");
    m_accept = true;
    m_positionRejected = m_amplitudeRejected = false;

    m_currentIndex = 0;
    m_currentAmplitude = std::fabs(interferogram[0]);
    for (int i = 1; i < m_size; ++i) {
        const float m = std::fabs(interferogram[i]);
        if (m > m_currentAmplitude) {
            m_currentAmplitude = m;
            m_currentIndex = i;
        }
    }
    // The first scan becomes the reference and is then compared with itself, so it passes the
    // position check.
    if (m_accepted == 0) {
        m_referenceIndex = m_currentIndex;
        m_referenceAmplitude = m_currentAmplitude;
    }
    if (m_currentIndex != m_referenceIndex) {
        m_positionRejected = true;
        ++m_positionRejections;
        m_accept = false;
    }
    // Against a reference of 2.0, a peak of 2.1 differs by 0.05 and passes, one of 2.3 by 0.15 and
    // is refused.
    if (std::fabs((m_currentAmplitude - m_referenceAmplitude) / m_referenceAmplitude) > 0.1f) {
        m_amplitudeRejected = true;
        ++m_amplitudeRejections;
        m_accept = false;
    }
    if (m_accept) {
        // A co-add already performed goes on from the sums, not from their mean.
        if (m_averaged) {
            // A mean of 3 over 4 scans goes back to a sum of 12 before the fifth is added.
            for (int i = 0; i < m_size; ++i) m_sums[i] *= static_cast<float>(m_accepted);
            m_averaged = false;
        }
        for (int i = 0; i < m_size; ++i) m_sums[i] += interferogram[i];
        ++m_accepted;
    } else {
        ++m_rejected;
    }
    return 2 * (m_positionRejected ? 1 : 0) + 4 * (m_amplitudeRejected ? 1 : 0);
}

void CCoAdd::PerformCoAdd()
{
    m_report.Clear();
    // One scan's sum is its own mean, and the flag left unset spares AddInterferogram any
    // rescaling.
    if (m_accepted == 1 || m_averaged) return;
    if (m_accepted == 0) {
        m_report.Box("CCoAdd::PerformCoAdd() : No Interferograms CoAdded!", MessageIcon::Error);
        throw CCoAddError("CCoAdd::PerformCoAdd: nothing co-added");
    }
    const float count = static_cast<float>(m_accepted);
    for (int i = 0; i < m_size; ++i) m_sums[i] /= count;
    m_averaged = true;
}

const float* CCoAdd::GetCoAddedInterferogram()
{
    PerformCoAdd();
    return m_sums.get();
}

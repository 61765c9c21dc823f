/*
 * Hands both directions to the held record and passes the block's m_report along for messages.
 */
#include "core/results/frame_dependent_block.h"

#include "core/util/kav_file.h"

bool CFrameDependentParametersBlock::Write(CKavFile& file) const
{
    return m_record.Write(file, m_report);
}

bool CFrameDependentParametersBlock::Read(CKavFile& file)
{
    return m_record.Read(file, m_report);
}

#pragma once
// Memory shortage found deep inside a computation. The computation shows nothing: it throws,
// and the exception carries the internal-error box that says where the memory ran out. It is a
// std::bad_alloc, so every catcher of that still catches it; a catcher that faces the user (or
// fills the report its caller shows) adds the carried box before its own messages, once.

#include "platform/user_report.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

// What an exception has to tell the user beside its type.
class CReportCarrier {
public:
    const CUserReport& CarriedReport() const { return m_carried; }

protected:
    CReportCarrier() = default;
    explicit CReportCarrier(CUserReport carried) : m_carried(std::move(carried)) {}

private:
    CUserReport m_carried;
};

class COutOfMemory : public std::bad_alloc, public CReportCarrier {
public:
    // The internal-error box of the place where the memory ran out.
    COutOfMemory(const std::string& text, const std::string& sourceFile, int line)
        : CReportCarrier(InternalErrorReport(text, sourceFile, line))
    {
    }
    // Boxes gathered on the way out (an inner shortage's, then the outer place's).
    explicit COutOfMemory(CUserReport carried) : CReportCarrier(std::move(carried)) {}

private:
    static CUserReport InternalErrorReport(const std::string& text, const std::string& sourceFile, int line)
    {
        CUserReport report;
        report.InternalError(text, sourceFile, line);
        return report;
    }
};

// Adds what the exception carries (nothing for one that carries nothing) to the report.
inline void AppendCarriedReport(const std::exception& exception, CUserReport& report)
{
    if (const auto* carrier = dynamic_cast<const CReportCarrier*>(&exception))
        report.Append(carrier->CarriedReport());
}


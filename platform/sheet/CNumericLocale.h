#pragma once

#include <locale.h>

namespace ravel {

/// For its lifetime the calling thread's C library writes and reads numbers with a point, whatever the
/// program's locale. libxlsxwriter prints numbers with printf, which under a Russian locale would write
/// "12,5" into the file and make it unreadable; only this thread is switched, so others are not disturbed.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_numbers = static_cast<locale_t>(nullptr);
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

} // namespace ravel

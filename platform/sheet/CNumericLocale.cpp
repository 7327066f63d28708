#include "platform/sheet/CNumericLocale.h"

namespace ravel {

CNumericLocale::CNumericLocale() {
    // The thread's locale with only its numbers replaced, so that texts and dates keep theirs.
    const locale_t current = uselocale(static_cast<locale_t>(nullptr));
    const locale_t base = duplocale(current);
    if (!base)
        return;
    m_numbers = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!m_numbers) {
        freelocale(base);
        return;
    }
    m_previous = uselocale(m_numbers);
}

CNumericLocale::~CNumericLocale() {
    if (!m_numbers)
        return;
    uselocale(m_previous);
    freelocale(m_numbers);
}

} // namespace ravel

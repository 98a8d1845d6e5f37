#pragma once

#include <utility>

// The setter of an observed property: stores the value and emits `changed` only when it
// differs from the stored one, so observers hear of real changes alone.
//
//   void Foo::setBusy(QSet<QString> value) { Observed::assign(this, m_busy, std::move(value), &Foo::busyChanged); }
namespace Observed {

template <typename Object, typename T, typename Signal>
void assign(Object *object, T &field, T value, Signal changed)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(object->*changed)();
}

} // namespace Observed

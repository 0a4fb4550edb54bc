#pragma once
// The category filter dialog (window `SubDiv`, caption "Category Filters") of the main
// window's lists.

#include <QString>

#include "platform/host/host.h"
#include "store/categories.h"
#include "store/settings.h"

class QWidget;

namespace oravel {

// Kinds of list the dialog filters.
inline constexpr char kPhoneFilterKind[] = "Phone";
inline constexpr char kTodoFilterKind[] = "Todo";
inline constexpr char kApptFilterKind[] = "Appt";

// Shows the dialog modally for `kind`; on close `filter` holds the chosen mask (empty when no
// box is ticked) and logic. For "Phone" the captions come from the Yellow Pages directory while
// the Yellow Pages are shown (`place.shownBook` 2), and the choice can be saved as the start-up
// filter. The caller reloads its list afterwards.
void ShowCategoryFilter(Host& host, const SettingsPlace& place, const QString& kind,
                        CategoryFilter& filter, QWidget* parent);

}  // namespace oravel

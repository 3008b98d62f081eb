#pragma once
// What assistive technologies are told about the rows of a table list. The rows are painted by a delegate,
// so they have no widgets of their own: each row is one accessible element built from the model's roles,
// read as a button when the model says the row acts as one, selected while the model says it is selected,
// and pressed through the list's activate hook. A row with an expansion chevron has the chevron as its one
// child element, a button of its own that expands or collapses the group through the list's disclose hook.

#include <Qt>

namespace quorvel::TableListAccessibility {

// Model roles the row elements read besides Qt::AccessibleTextRole (the name) and
// Qt::AccessibleDescriptionRole (the help text).
enum Role {
    SelectedRole = Qt::UserRole + 40, // bool: the row is the app's selection
    ButtonRole,                       // bool: pressing the row does what a click does
    DisclosureRole,                   // QString: the chevron's name; empty when the row has no usable chevron
};

// Installs, once per process, the factory that gives table lists their accessible rows.
void install();

} // namespace quorvel::TableListAccessibility

// A dialog filter as a GTK file filter.
#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/file_dialog_filters.h"

// A new, floating GTK filter named by the label that matches the names its
// patterns match, in any letter case. No pattern at all matches every file.
GtkFileFilter* NewGtkFileFilter(const DialogFilter& filter);

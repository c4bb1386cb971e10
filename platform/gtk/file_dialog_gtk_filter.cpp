/*
 * Builds a GTK filter from a label and its pattern list, adding each split pattern as a glob that
 * ignores ASCII letter case.
 */
#include "platform/gtk/file_dialog_gtk_filter.h"

#include <string>
#include <vector>

GtkFileFilter* NewGtkFileFilter(const DialogFilter& filter) {
  GtkFileFilter* gtkFilter = gtk_file_filter_new();
  std::vector<std::string> patterns = SplitPatterns(filter.patterns);
  // With no label, the raw pattern list serves as the name.
  gtk_file_filter_set_name(gtkFilter,
                           filter.label.empty() ? filter.patterns.c_str() : filter.label.c_str());
  if (patterns.empty()) gtk_file_filter_add_pattern(gtkFilter, "*");
  for (const std::string& pattern : patterns) {
    gtk_file_filter_add_pattern(gtkFilter, CaseInsensitiveGlob(pattern).c_str());
  }
  return gtkFilter;
}

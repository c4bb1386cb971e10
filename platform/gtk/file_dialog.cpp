// GetOpenFileNameA over GTK3's file chooser: modal on the calling thread, in
// front of the board with the keyboard focus, and off the screen again by the
// time it returns.
#include <gtk/gtk.h>

#include <clocale>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>
#include <vector>

#include "platform/gtk/file_dialog_filters.h"
#include "platform/gtk/file_dialog_gtk_filter.h"
#include "platform/gtk/file_dialog_paths.h"
#include "platform/platform.h"
#include "platform/sdl/input_guard.h"

namespace {

// GTK comes up on the first dialog. It must leave the process's locale alone
// so that numbers the board writes keep "." as the decimal point.
bool EnsureGtk() {
  static bool ready = false;
  static bool localeKept = false;
  if (ready) return true;
  if (!localeKept) {
    // The dialog speaks the user's language, but numbers keep the C form.
    gtk_disable_setlocale();
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
    localeKept = true;
  }
  ready = gtk_init_check(nullptr, nullptr);
  // The chooser would otherwise note every chosen file in the desktop's
  // recent-files list: the board writes no files besides its own two.
  if (ready) g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
  return ready;
}

// An X server timestamp for focus requests. The board is an SDL window GTK
// knows nothing of, so GTK has seen no user event to stamp them with; a
// window manager that prevents focus stealing would keep the dialog behind
// the board without one.
guint32 ServerTime(GtkWidget* window) {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(window))) {
    return gdk_x11_get_server_time(gtk_widget_get_window(window));
  }
#endif
  (void)window;
  return GDK_CURRENT_TIME;
}

// Once mapped, the dialog asks for the focus again: without a window
// manager nobody else gives it.
gboolean FocusWhenMapped(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_window_present_with_time(GTK_WINDOW(window), ServerTime(window));
  return FALSE;
}

// No taller or wider than most of the monitor's work area, so that the
// buttons stay on the screen: GTK sizes the chooser after the font, and
// without a window manager nothing else keeps it within the screen.
void FitOnMonitor(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  GdkGeometry limits = {};
  limits.max_width = area.width * 9 / 10;
  limits.max_height = area.height * 9 / 10;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MAX_SIZE);
}

// Maps the dialog in front of the board with the keyboard focus.
void PresentInFront(GtkWindow* window) {
  g_signal_connect(window, "map-event", G_CALLBACK(FocusWhenMapped), nullptr);
  gtk_widget_realize(GTK_WIDGET(window));  // the X window to stamp with
  guint32 stamp = ServerTime(GTK_WIDGET(window));
  FitOnMonitor(window);
  gtk_window_present_with_time(window, stamp);
}

// Destroys the dialog and lets GTK send the unmap to the display, so the
// dialog is gone from the screen before the board draws again.
void CloseDialog(GtkWidget* dialog) {
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// One GTK filter per choice, in order, kept in added; the chooser starts on
// choices[initial].
void AddFilters(GtkFileChooser* chooser, const DialogFilters& filters, std::size_t initial,
                std::vector<GtkFileFilter*>* added) {
  for (const DialogFilter& filter : filters.choices) {
    GtkFileFilter* gtkFilter = NewGtkFileFilter(filter);
    gtk_file_chooser_add_filter(chooser, gtkFilter);
    added->push_back(gtkFilter);
  }
  if (initial < added->size()) {
    gtk_file_chooser_set_filter(chooser, (*added)[initial]);
  }
}

void SetStart(GtkFileChooser* chooser, const DialogStart& start) {
  if (start.isFile) {
    gtk_file_chooser_set_filename(chooser, start.path.c_str());
  } else if (!start.path.empty()) {
    gtk_file_chooser_set_current_folder(chooser, start.path.c_str());
  }
}

// Runs the dialog until the user cancels (false) or confirms a path the
// record's flags accept. Anything else, such as a name typed into the
// location box that does not exist, keeps the dialog open.
bool RunUntilChosen(GtkDialog* dialog, DWORD flags, std::string* chosen) {
  for (;;) {
    if (gtk_dialog_run(dialog) != GTK_RESPONSE_ACCEPT) return false;
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    bool accepted = name != nullptr && PathAcceptable(name, flags);
    if (accepted) *chosen = name;
    g_free(name);
    if (accepted) return true;
  }
}

}  // namespace

int GetOpenFileNameA(OPENFILENAMEA* record) {
  if (record == nullptr) return 0;
  // Let go of the pointer first: GTK's first start takes a while, and a
  // release meanwhile is best seen by the board.
  ReleasePointerForModal();
  if (!EnsureGtk()) {
    IgnoreMouseButtonsUntilReleased();
    return 0;
  }

  const char* title =
      record->lpstrTitle != nullptr && record->lpstrTitle[0] != '\0' ? record->lpstrTitle : "Open";
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

  DialogFilters filters = CollectFilters(*record);
  std::vector<GtkFileFilter*> added;
  AddFilters(chooser, filters, InitialChoice(filters, record->nFilterIndex), &added);
  SetStart(chooser, ChooseDialogStart(*record, CurrentDirectory()));

  PresentInFront(GTK_WINDOW(dialog));
  std::string chosen;
  bool confirmed = RunUntilChosen(GTK_DIALOG(dialog), record->Flags, &chosen);
  std::size_t choice = added.size();
  GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (added[i] == current) choice = i;
  }
  CloseDialog(dialog);
  IgnoreMouseButtonsUntilReleased();

  // A path longer than lpstrFile holds fails the call and leaves the record
  // as it was.
  if (!confirmed || !StoreChosenPath(chosen, record)) return 0;
  RememberChoice(filters, choice, record);
  return 1;
}

// Menus, cursors and picture conversion of the GTK backend.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/gtk/GtkBackendImpl.h"

namespace fw::gtk {

// ---- Pictures ----

GdkPixbuf* PixbufFromPicture(const Picture& picture) {
  // Each pixel is read as red in bits 16–23, green in 8–15 and blue in 0–7. An alpha channel is
  // made only when the picture has a mask. The caller owns the new pixbuf.
  int w = picture.Width();
  int h = picture.Height();
  bool alpha = picture.HasMask();
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h);
  if (!pixbuf) return nullptr;
  // Rows may be padded, so each row starts at y times the row stride, not at y times w times
  // channels.
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  int channels = alpha ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = picture.ConstRow(y);
    guchar* out = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      out[x * channels + 0] = static_cast<guchar>(p >> 16);
      out[x * channels + 1] = static_cast<guchar>(p >> 8);
      out[x * channels + 2] = static_cast<guchar>(p);
      if (alpha) out[x * channels + 3] = static_cast<guchar>(picture.AlphaAt(x, y));
    }
  }
  return pixbuf;
}

PicturePtr PictureFromPixbuf(GdkPixbuf* pixbuf) {
  // Only 8-bit samples are read. The pixel step comes from the pixbuf's own channel count, so both
  // 3- and 4-channel pixbufs are accepted.
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) return nullptr;
  int w = gdk_pixbuf_get_width(pixbuf);
  int h = gdk_pixbuf_get_height(pixbuf);
  PicturePtr pic = Picture::Create(w, h);
  if (!pic) return nullptr;
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  Picture* mask = alpha ? pic->Mask(true) : nullptr;
  if (alpha && !mask) return nullptr;  // never an opaque copy of a transparent picture
  for (int y = 0; y < h; ++y) {
    const guchar* in = pixels + static_cast<size_t>(y) * stride;
    uint32_t* row = pic->Row(y);
    uint32_t* maskRow = mask ? mask->Row(y) : nullptr;
    for (int x = 0; x < w; ++x) {
      const guchar* p = in + x * channels;
      row[x] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      if (maskRow) {
        // The mask stores inverted alpha as grey: opaque 255 becomes 0, fully transparent 0
        // becomes 255, and alpha 64 becomes 191 in all three channels.
        uint32_t grey = 255u - p[3];
        maskRow[x] = (grey << 16) | (grey << 8) | grey;
      }
    }
  }
  return pic;
}

// ---- Cursors ----

GdkCursor* CursorFor(GdkDisplay* display, Cursors cursor) {
  // The names are tried in order and the first one the theme provides wins. The caller owns the
  // returned cursor; nullptr means the default cursor.
  std::vector<const char*> names;
  switch (cursor) {
    case Cursors::Standard: return nullptr;
    case Cursors::HandOpen: names = {"grab", "openhand", "hand1", "pointer"}; break;
    case Cursors::HandClosed: names = {"grabbing", "closedhand", "fleur", "move"}; break;
    case Cursors::FingerPointer: names = {"pointer", "hand2", "hand1"}; break;
    case Cursors::IBeam: names = {"text", "xterm"}; break;
    case Cursors::Wait: names = {"wait", "watch", "progress"}; break;
    case Cursors::Cross: names = {"crosshair", "cross", "tcross"}; break;
    case Cursors::Hidden: names = {"none"}; break;
  }
  for (const char* name : names) {
    if (GdkCursor* c = gdk_cursor_new_from_name(display, name)) return c;
  }
  // Themes without these names still have the core X cursors.
  switch (cursor) {
    case Cursors::Hidden: return gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR);
    case Cursors::HandOpen:
    case Cursors::FingerPointer: return gdk_cursor_new_for_display(display, GDK_HAND2);
    case Cursors::HandClosed: return gdk_cursor_new_for_display(display, GDK_FLEUR);
    case Cursors::IBeam: return gdk_cursor_new_for_display(display, GDK_XTERM);
    case Cursors::Wait: return gdk_cursor_new_for_display(display, GDK_WATCH);
    case Cursors::Cross: return gdk_cursor_new_for_display(display, GDK_CROSSHAIR);
    case Cursors::Standard: break;
  }
  return nullptr;
}

// ---- Menus ----

namespace {

// "&File" becomes "_File"; a "_" of the caption stays a "_".
std::string Mnemonic(const std::string& text) {
  // Example: "&Edit" becomes "_Edit", "A&&B" becomes "A&B", and "a_b" becomes "a__b", because GTK
  // shows a doubled underscore as one literal "_".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out.push_back('&');
        ++i;
      } else {
        out.push_back('_');
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool ShortcutKey(const std::string& text, guint* keyval, GdkModifierType* mods) {
  // A single-character key is lowercased before it is mapped to a keyval; a longer key is looked
  // up by its GDK key name. On false the outputs are left untouched. Meta is not mapped.
  auto s = ParseShortcut(text);
  if (!s) return false;
  guint key = 0;
  if (s->Key.size() == 1)
    key = gdk_unicode_to_keyval(static_cast<unsigned char>(g_ascii_tolower(s->Key[0])));
  else
    key = gdk_keyval_from_name(s->Key.c_str());
  if (key == 0 || key == GDK_KEY_VoidSymbol) return false;
  int m = 0;
  if (s->Mods.Ctrl) m |= GDK_CONTROL_MASK;
  if (s->Mods.Shift) m |= GDK_SHIFT_MASK;
  if (s->Mods.Alt) m |= GDK_MOD1_MASK;
  if (s->Mods.Super) m |= GDK_SUPER_MASK;
  *keyval = key;
  *mods = static_cast<GdkModifierType>(m);
  return true;
}

void OnItemActivate(GtkMenuItem* item, gpointer) {
  // The name stored at build time is looked up at activation and passed to the current
  // Application; without one, nothing happens.
  const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "fw-item-name"));
  Application* app = Application::Current();
  if (name && app) app->HandleMenuItem(name);
}

GtkWidget* MakeItem(MenuItem& model) {
  if (model.IsSeparator()) return gtk_separator_menu_item_new();
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(Mnemonic(model.Text()).c_str());
  // The name is copied and freed together with the widget, so the widget does not depend on the
  // model string staying alive.
  g_object_set_data_full(G_OBJECT(item), "fw-item-name", g_strdup(model.Name().c_str()), g_free);
  guint key = 0;
  GdkModifierType mods = static_cast<GdkModifierType>(0);
  // The shortcut is shown here; the window's key handler carries it out, so
  // there is one road from a key to a menu command.
  if (!model.KeyboardShortcut().empty() && ShortcutKey(model.KeyboardShortcut(), &key, &mods)) {
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); label && GTK_IS_ACCEL_LABEL(label))
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
  }
  // This is only the state at build time; OnMenuShow sets it again each time the menu opens.
  gtk_widget_set_sensitive(item, model.Enabled);
  g_signal_connect(item, "activate", G_CALLBACK(OnItemActivate), nullptr);
  return item;
}

// The model item of a menu widget: in the application's bar or in a
// window's own.
MenuItem* ModelItem(Application& app, const std::string& name) {
  // The application's bar is searched first, so a name found in both resolves to the application's
  // item.
  if (MenuItem* item = app.FindMenuItem(name)) return item;
  for (int i = 0; i < app.WindowCount(); ++i)
    if (std::shared_ptr<MenuBar> bar = app.WindowAt(i)->GetMenuBar())
      if (MenuItem* item = bar->Find(name)) return item;
  return nullptr;
}

// A menu applies the enabling rule as it opens: it greys what nothing
// would handle at that moment, whichever window is in front.
void OnMenuShow(GtkWidget* menu, gpointer) {
  Application* app = Application::Current();
  if (!app) return;
  // The enabling rule runs before Enabled is read, so each item's sensitivity reflects the moment
  // of opening.
  app->EnableMenuItems();
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = children; l; l = l->next) {
    const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(l->data), "fw-item-name"));
    if (!name) continue;
    if (const MenuItem* item = ModelItem(*app, name)) gtk_widget_set_sensitive(GTK_WIDGET(l->data), item->Enabled);
  }
  g_list_free(children);
}

// Separators never lead, trail or double up once items are hidden or moved.
void AppendTidy(GtkMenuShell* menu, const std::vector<GtkWidget*>& items) {
  // Example: [sep, A, sep, sep, B, sep] keeps [A, sep, B]. A dropped separator was never parented:
  // sinking its floating reference and then unreferencing it destroys it.
  std::vector<GtkWidget*> kept;
  for (GtkWidget* w : items) {
    bool sep = GTK_IS_SEPARATOR_MENU_ITEM(w);
    if (sep && (kept.empty() || GTK_IS_SEPARATOR_MENU_ITEM(kept.back()))) {
      g_object_ref_sink(w);
      g_object_unref(w);
      continue;
    }
    kept.push_back(w);
  }
  while (!kept.empty() && GTK_IS_SEPARATOR_MENU_ITEM(kept.back())) {
    g_object_ref_sink(kept.back());
    g_object_unref(kept.back());
    kept.pop_back();
  }
  for (GtkWidget* w : kept) {
    // Each item is shown before it is appended, because the shell does not show its children.
    gtk_widget_show(w);
    gtk_menu_shell_append(menu, w);
  }
}

}  // namespace

void BuildMenuBar(GtkMenuShell* bar, MenuBar* model) {
  // Every old child is destroyed first, so each call rebuilds the bar from nothing; a null model
  // leaves it empty.
  GList* old = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* l = old; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(old);
  if (!model) return;
  // The About item goes to the end of the last menu (Help), where Linux
  // programs have it, wherever the menu model lists it.
  std::vector<MenuItem*> about;
  std::vector<std::pair<MenuItem*, std::vector<GtkWidget*>>> menus;
  for (const auto& menu : model->Items()) {
    // A visible menu whose items are all hidden still gets a top entry, with an empty submenu.
    if (!menu->Visible) continue;
    std::vector<GtkWidget*> items;
    for (const auto& item : menu->Items()) {
      if (!item->Visible) continue;
      if (item->ItemKind() == MenuItem::Kind::About) {
        about.push_back(item.get());
        continue;
      }
      items.push_back(MakeItem(*item));
    }
    menus.emplace_back(menu.get(), std::move(items));
  }
  // About items gathered from any menu go after a separator at the end of the last visible menu,
  // and are dropped when no menu is visible. If that menu had no other items, AppendTidy removes
  // the leading separator.
  if (!menus.empty() && !about.empty()) {
    menus.back().second.push_back(gtk_separator_menu_item_new());
    for (MenuItem* a : about) menus.back().second.push_back(MakeItem(*a));
  }
  for (auto& [menu, items] : menus) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(Mnemonic(menu->Text()).c_str());
    GtkWidget* sub = gtk_menu_new();
    AppendTidy(GTK_MENU_SHELL(sub), items);
    // The submenu emits "show" at each opening, so the enabling pass reruns every time.
    g_signal_connect(sub, "show", G_CALLBACK(OnMenuShow), nullptr);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), sub);
    // The top entry's sensitivity is set only here; OnMenuShow walks the submenu's children only.
    gtk_widget_set_sensitive(top, menu->Enabled);
    gtk_widget_show(top);
    gtk_menu_shell_append(bar, top);
  }
}

}  // namespace fw::gtk

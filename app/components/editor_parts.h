// Small parts shared by the screens: the loading/error/content stack of a page, labels, icon buttons,
// and the ActionScreen of a widget (shown while mounted; toasts at it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/components/widget_liveness.h"
#include "app/providers/categories_actions.h"
#include "app/providers/page_load_state.h"

namespace Gtk {
class Box;
class Button;
class Label;
class Stack;
class Widget;
class Window;
}  // namespace Gtk

namespace tovra {

// Adds "loading" (a spinner) and "error" (`error`, set here) to `stack`, with the widget names given.
void addLoadingAndError(Gtk::Stack& stack, Gtk::Label*& error, const char* spinnerName = nullptr,
                        const char* errorName = nullptr);
// A stack with "loading" (a spinner), "error" (`error`, set here) and "content".
Gtk::Stack* loadingStack(Gtk::Widget& content, Gtk::Label*& error);
// Shows the state's child; true when the content is shown.
bool showLoadState(Gtk::Stack& stack, Gtk::Label& error, const PageLoadState& state);

Gtk::Label* wrappedLabel(const std::string& text, const char* styleClass = nullptr);
Gtk::Button* iconButton(const char* icon, const std::string& tooltip, const std::string& name);
// A heading with a bold text after an icon.
Gtk::Box* iconHeading(const char* icon, const std::string& text);
void destroyChildren(Gtk::Box& box);
// A box drawn with `styleClass` ("card", "dialog-card") whose contents (`inner`) keep `padding` from
// its edges (a container's border width lies outside what its style draws).
Gtk::Box* paddedCard(const char* styleClass, int padding, Gtk::Box*& inner);

ActionScreen actionScreenOf(WidgetLiveness liveness);

// A borderless modal dialog over `owner`'s window; closing it from the window manager runs `close`
// once idle.
std::unique_ptr<Gtk::Window> modalDialog(Gtk::Widget& owner, const std::string& name, const std::string& title,
                                         std::function<void()> close);
// A dialog's card, 420 wide, under a big bold title; its rows go into `inner`.
Gtk::Box* titledDialogCard(const std::string& title, Gtk::Box*& inner);
// A text button to cancel and a filled one to save, at the end of a row added to `card`.
std::pair<Gtk::Button*, Gtk::Button*> dialogButtons(Gtk::Box& card, const std::string& cancel, const char* cancelName,
                                                    const std::string& save, const char* saveName);
// Hides the dialog and lets it go once the handler that closes it (one of its own buttons) has returned.
void closeDialogLater(std::unique_ptr<Gtk::Window>& dialog);

}  // namespace tovra

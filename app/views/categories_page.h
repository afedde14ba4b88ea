// CategoriesPage: what the pages of the categories screen share. A page is a stack of "loading",
// "error" and its "content", which it fills from the providers when the screen asks (the screen
// watches them). Every change runs as one action of app/providers/categories_actions.h, with the page
// as the screen it reports to.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/stack.h>

#include "app/components/dot_chooser.h"
#include "app/models/category.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/categories_actions.h"
#include "app/providers/page_load_state.h"

namespace Gtk {
class Label;
}

namespace tovra {

class ClassificationWrites;

inline constexpr const char* kCategoriesTag = "CategoriesView";

class CategoriesPage : public Gtk::Stack {
 public:
  ~CategoriesPage() override;

  // Fills the content from the providers as they are now.
  virtual void fill() = 0;

 protected:
  CategoriesPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes);

  // Adds the content below the loading and error pages.
  void setContent(Gtk::Widget& content);
  // Shows the state's page; true when the content is shown.
  bool showState(const PageLoadState& state);
  ActionScreen screen();

  // A flag that turns false when the page goes; work that outlives a wait checks it.
  std::shared_ptr<bool> alive() const { return _alive; }

  ProviderContainer& _container;
  std::shared_ptr<ClassificationWrites> _writes;

 private:
  Gtk::Label* _error = nullptr;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// A dot in the category's colour and its name; `struck` crosses the name out, `colouredName` paints it too.
Gtk::Label* categoryDotAndName(const models::Category& category, bool bold, bool struck = false,
                               bool colouredName = true);
std::vector<DotEntry> categoryDotEntries(const std::vector<models::Category>& categories);
std::optional<int> categoryIndexByName(const std::vector<models::Category>& categories, const std::string& name);

}  // namespace tovra

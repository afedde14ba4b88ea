// The Categories page: what each category counts as for the focus score (focus, work, neutral,
// distraction), chosen per category and reset to the built-in class.
#include <string>
#include <utility>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>

#include "app/components/editor_parts.h"
#include "app/core/time/date_time.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/data_providers.h"
#include "app/services/categories/category_classification.h"
#include "app/views/categories_pages.h"

namespace tovra {

namespace {

const char* className(CategoryClassification c) {
  switch (c) {
    case CategoryClassification::focus: return "focus";
    case CategoryClassification::work: return "work";
    case CategoryClassification::neutral: return "neutral";
    case CategoryClassification::distraction: return "distraction";
  }
  return "";
}

}  // namespace

CategoriesClassesPage::CategoriesClassesPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes)
    : CategoriesPage(container, std::move(writes)) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_margin_top(12);
  _list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  _list->set_name("categories-tab-content");
  scroller->add(*_list);
  setContent(*scroller);
}

void CategoriesClassesPage::fill() {
  const auto categories = _container.read(categoriesProvider);
  const auto settings = _container.read(userCategorySettingsProvider);
  if (!showState(pageLoadState({pageList(categories, "Error loading categories: "), pageList(settings, std::nullopt)})))
    return;
  destroyChildren(*_list);
  _list->pack_start(*wrappedLabel(t().categories.classification_hint, "categories-muted"), Gtk::PACK_SHRINK);
  const std::string segments[] = {t().categories.classification_focus, t().categories.classification_work,
                                  t().categories.classification_neutral, t().categories.classification_distraction};
  const CategoryClassification classes[] = {CategoryClassification::focus, CategoryClassification::work,
                                            CategoryClassification::neutral, CategoryClassification::distraction};
  for (const auto& category : classifiableCategories(categories.requireValue())) {
    const auto setting = settingOf(category, settings.requireValue());
    const std::string id = std::to_string(*category.id);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name("category-classification-" + id);
    row->get_style_context()->add_class("card");
    row->get_style_context()->add_class("categories-card");
    row->pack_start(*categoryDotAndName(category, true, false, false), Gtk::PACK_EXPAND_WIDGET);
    if (setting) {
      auto* reset = iconButton("view-refresh-symbolic", t().categories.classification_reset_tooltip, "category-reset-" + id);
      reset->signal_clicked().connect([this, setting] { runScreenAction(resetClass(_writes, *setting), kCategoriesTag); });
      row->pack_start(*reset, Gtk::PACK_SHRINK);
    }
    auto* segmented = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    segmented->get_style_context()->add_class("linked");
    const CategoryClassification current = classificationShown(category, setting);
    Gtk::RadioButton::Group group;
    for (int i = 0; i < 4; ++i) {
      const bool selected = classes[i] == current;
      auto* segment = Gtk::make_managed<Gtk::RadioButton>(group, (selected ? "\u2713 " : "") + segments[i]);
      segment->set_mode(false);
      segment->set_name("category-class-" + id + "-" + className(classes[i]));
      segment->set_active(selected);
      const CategoryClassification chosen = classes[i];
      segment->signal_toggled().connect([this, segment, category, setting, chosen] {
        if (!segment->get_active()) return;
        runScreenAction(chooseClass(_writes, category, setting, chosen, DateTime::now()), kCategoriesTag);
      });
      segmented->pack_start(*segment, Gtk::PACK_SHRINK);
    }
    segmented->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*segmented, Gtk::PACK_SHRINK);
    _list->pack_start(*row, Gtk::PACK_SHRINK);
  }
  _list->show_all();
}

}  // namespace tovra

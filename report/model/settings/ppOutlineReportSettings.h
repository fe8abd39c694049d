#pragma once
// TppOutlineReportSettings: the outline settings of a whole report, which
// add whether the outline exists at all (Enabled), is shown (Visible) and
// has a node per page (CreatePageNodes).
#include "report/model/settings/ppOutlineSettings.h"

class TppOutlineReportSettings : public TppOutlineSettings {
  FOLIAN_CLASS(TppOutlineReportSettings, TppOutlineSettings)

 public:
  explicit TppOutlineReportSettings(TComponent* aReport);

  // From another TppOutlineReportSettings the three switches are stored
  // directly (without the setters' rules); then the outline settings'
  // assignment runs (CreateNode and one change notice).
  void Assign(const TPersistent* aSource) override;

  bool GetCreatePageNodes() const { return createPageNodes_; }
  // Stores, then the change notice.
  void SetCreatePageNodes(bool aValue);
  bool GetEnabled() const { return enabled_; }
  // Stores; False also hides the outline; then the change notice.
  void SetEnabled(bool aValue);
  bool GetVisible() const { return visible_; }
  // Visible only while Enabled; then the change notice.
  void SetVisible(bool aValue);

 private:
  bool createPageNodes_ = true;
  bool enabled_ = true;
  bool visible_ = true;
};

#pragma once
// The published properties the 1D and the 2D barcode components have alike,
// described once. Each class lists them in its own order: component streams
// write properties in the order of the class's table, so the order is part
// of every stored report.
#include <initializer_list>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"
#include "report/generation/core/ppClass.h"
#include "report/model/types/ppUtils.h"

enum class TppBarCodeProperty {
  Alignment,
  Anchors,
  Border,
  Font,
  PrintHumanReadable,
  ReprintOnOverFlow,
  Transparent,
  UserName,
  Visible,
  // OnDrawCommandClick, OnDrawCommandCreate
  Events,
  // Left, Top, Width, Height: views in Units, not stored (the streams carry
  // the mm values)
  Bounds,
};

template <class T>
void ppDescribeBarCodeProperties(TClassBuilder<T>& b, std::initializer_list<TppBarCodeProperty> aOrder) {
  for (const TppBarCodeProperty property : aOrder) {
    switch (property) {
      case TppBarCodeProperty::Alignment:
        b.Property("Alignment", &T::GetAlignment, [](T* t, const TAlignment& v) { t->SetAlignment(v); })
            .Default(taLeftJustify);
        break;
      case TppBarCodeProperty::Anchors:
        b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
            .Default(TppAnchors{atLeft, atTop}.Bits());
        break;
      case TppBarCodeProperty::Border:
        b.Property("Border", &T::GetBorder, [](T* t, TppBorder* v) { t->SetBorder(v); });
        break;
      case TppBarCodeProperty::Font:
        b.Property("Font", &T::GetFont, [](T* t, TppFont* v) { t->SetFont(v); });
        break;
      case TppBarCodeProperty::PrintHumanReadable:
        b.Property("PrintHumanReadable", &T::GetPrintHumanReadable,
                   [](T* t, const bool& v) { t->SetPrintHumanReadable(v); })
            .Default(1);
        break;
      case TppBarCodeProperty::ReprintOnOverFlow:
        b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow,
                   [](T* t, const bool& v) { t->SetReprintOnOverFlow(v); })
            .Default(0);
        break;
      case TppBarCodeProperty::Transparent:
        b.Property("Transparent", &T::GetTransparent, [](T* t, const bool& v) { t->SetTransparent(v); }).Default(0);
        break;
      case TppBarCodeProperty::UserName:
        b.Property("UserName", &T::GetUserName, &T::SetUserName);
        break;
      case TppBarCodeProperty::Visible:
        b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
        break;
      case TppBarCodeProperty::Events:
        b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
        b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
        break;
      case TppBarCodeProperty::Bounds:
        b.Property("Left", &T::GetLeft, &T::SetLeft).NotStored();
        b.Property("Top", &T::GetTop, &T::SetTop).NotStored();
        b.Property("Width", &T::GetWidth, &T::SetWidth).NotStored();
        b.Property("Height", &T::GetHeight, &T::SetHeight).NotStored();
        break;
    }
  }
}

/*
 * Gives scripts access by name to the members of a TppProducer. Three constant tables hold the
 * properties, events and methods; listing and describing work straight from them, while reading,
 * writing and invoking need a branch of their own for each name. A name is looked up in the tables
 * first, and one they don't hold goes on to the base class, as does an object that is not a
 * producer. A static object at the end registers the shared wrapper instance at start-up and
 * removes it at exit.
 */
#include "report/output/devices/ppProdRTTI.h"

#include "platform/core/TextUtils.h"
#include "platform/graphics/Bitmaps.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/ppUserInterface.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/printers/ppPrnDev.h"
#include "report/output/devices/ppProd.h"
#include "report/output/devices/ppPublisher.h"

FOLIAN_IMPLEMENT_CLASS(TraTppProducerRTTI, TraTppRelativeRTTI, nullptr)

namespace {

// One script property. DescribeMember relies on kind to choose the other fields: an rkEnum row
// needs typeName, and an rkObject row needs classOf, which is called without a null check. Rows of
// the other kinds leave both null.
struct ProducerProp {
  const char* name;
  TraRTTIKind kind;
  bool readOnly;
  const char* typeName;  // enumerations
  TClass (*classOf)();   // objects
};

// A new row also needs a branch in ReadPropertyValue and, if writable, one in WritePropertyValue,
// because the last else of each chain takes whatever no branch names. The dialog rows use lambdas
// so that the class is looked up whenever the member is described, not fixed when the table is
// built.
const ProducerProp kProducerProps[] = {
    {"AllowPrintToArchive", rkBoolean, false, nullptr, nullptr},
    {"AllowPrintToFile", rkBoolean, false, nullptr, nullptr},
    {"ArchiveFileName", rkString, false, nullptr, nullptr},
    {"DeviceType", rkString, false, nullptr, nullptr},
    {"Language", rkEnum, false, "TppLanguageType", nullptr},
    {"ModalCancelDialog", rkBoolean, false, nullptr, nullptr},
    {"ModalPreview", rkBoolean, false, nullptr, nullptr},
    {"PreviewFormSettings", rkObject, false, nullptr, &TppPreviewFormSettings::StaticClass},
    {"SavePrinterSetup", rkBoolean, false, nullptr, nullptr},
    {"ShowAutoSearchDialog", rkBoolean, false, nullptr, nullptr},
    {"ShowCancelDialog", rkBoolean, false, nullptr, nullptr},
    {"ShowPrintDialog", rkBoolean, false, nullptr, nullptr},
    {"TextFileName", rkString, false, nullptr, nullptr},
    {"TextFileType", rkEnum, false, "TppFileType", nullptr},
    {"TextSearchSettings", rkObject, false, nullptr, &TppTextSearchSettings::StaticClass},
    {"CancelDialog", rkObject, true, nullptr, [] { return ppDialogClass(ppCancelDialogClass); }},
    {"Converted", rkBoolean, true, nullptr, nullptr},
    {"ConvertedFromPre40", rkBoolean, true, nullptr, nullptr},
    {"CurrentPage", rkInteger, true, nullptr, nullptr},
    {"EnableProcessMessages", rkBoolean, true, nullptr, nullptr},
    {"FileDevice", rkObject, true, nullptr, &TppDevice::StaticClass},
    {"Icon", rkObject, true, nullptr, &TIcon::StaticClass},
    {"LanguageIndex", rkInteger, true, nullptr, nullptr},
    {"PreviewForm", rkObject, true, nullptr, [] { return ppDialogClass(ppPreviewerClass); }},
    {"PrinterSetup", rkObject, true, nullptr, &TppPrinterSetup::StaticClass},
    {"Printer", rkObject, true, nullptr, &TppPrinter::StaticClass},
    {"PrintDialog", rkObject, true, nullptr, [] { return ppDialogClass(ppPrintDialogClass); }},
    {"Printing", rkBoolean, true, nullptr, nullptr},
    {"Producing", rkBoolean, true, nullptr, nullptr},
    {"PrinterDevice", rkObject, true, nullptr, &TppPrinterDevice::StaticClass},
    {"Publisher", rkObject, true, nullptr, &TppPublisher::StaticClass},
    {"Version", rkString, true, nullptr, nullptr},
    {"VersionNo", rkInteger, true, nullptr, nullptr},
};

// One script event. hasParams is passed on when the event is described and goes with a parameter
// list from CreateParamList: OnSaveText is the one row that sets it, and the one name handled
// there.
struct ProducerEvent {
  const char* name;
  Integer id;
  bool hasParams;
};
const ProducerEvent kProducerEvents[] = {
    {"AfterPrint", evAfterPrint, false},
    {"BeforePrint", evBeforePrint, false},
    {"OnCancel", evCancel, false},
    {"OnCancelDialogCreate", evCancelDialogCreate, false},
    {"OnCancelDialogClose", evCancelDialogClose, false},
    {"OnPreviewFormCreate", evPreviewFormCreate, false},
    {"OnPreviewFormClose", evPreviewFormClose, false},
    {"OnPrintDialogCreate", evPrintDialogCreate, false},
    {"OnPrintDialogClose", evPrintDialogClose, false},
    {"OnSaveText", evSaveText, true},
    {"OnAssignPreviewFormSettings", evAssignPreviewFormSettings, false},
    {"OnPageRequest", evPageRequest, false},
};

const char* const kProducerMethods[] = {"Cancel", "SendMail"};

// Searches the table from the top, ignoring case, so "devicetype" finds DeviceType. Callers go on
// with the row's own spelling, not the script's. The pointer leads into a constant table and stays
// valid while the program runs; nullptr means the name is not a producer property.
const ProducerProp* FindProducerProp(const std::string& aName) {
  for (const ProducerProp& p : kProducerProps)
    if (SameText(aName, p.name)) return &p;
  return nullptr;
}

const ProducerEvent* FindProducerEvent(const std::string& aName) {
  for (const ProducerEvent& e : kProducerEvents)
    if (SameText(aName, e.name)) return &e;
  return nullptr;
}

const char* FindProducerMethod(const std::string& aName) {
  for (const char* m : kProducerMethods)
    if (SameText(aName, m)) return m;
  return nullptr;
}

// The object in aValue as a T; nullptr stays nullptr, another class is the
// wrong value.
template <class T>
T* ObjectAs(const TraValue& aValue) {
  // std::get throws if the value holds something other than an object pointer, so
  // WritePropertyValue runs TraCheckValue before it comes here.
  TObject* o = std::get<TObject*>(aValue);
  auto* t = dynamic_cast<T*>(o);
  // A null o also gives a null t, so testing both tells an intended null, which is passed on, from
  // an object of the wrong class, which is refused.
  if (o && !t) ppRTTIDetail::RaiseWrongValue(rkObject);
  return t;
}

}  // namespace

void TraTppProducerRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  // The inherited names come first; the producer's methods and then its properties follow in table
  // order.
  TraTppRelativeRTTI::ListMemberNames(aClass, aNames);
  for (const char* m : kProducerMethods) ppAddMethodName(aNames, m);
  for (const ProducerProp& p : kProducerProps) ppAddPropertyName(aNames, p.name);
}

void TraTppProducerRTTI::ListEventNames(TClass aClass, TStrings* aNames) const {
  TraTppRelativeRTTI::ListEventNames(aClass, aNames);
  // The list may already hold a name, from the base class or from the caller, so an event is added
  // just when it is missing.
  for (const ProducerEvent& e : kProducerEvents)
    if (aNames->IndexOf(e.name) < 0) aNames->Add(e.name);
}

TClass TraTppProducerRTTI::DescribedClass() const { return TppProducer::StaticClass(); }

bool TraTppProducerRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  // The tables are asked before the base class, so a producer member hides an inherited one of the
  // same name. Events come first, then methods, then properties, and the first match decides. The
  // descriptor is filled from the table's spelling: a request for "language" describes "Language".
  if (const ProducerEvent* e = FindProducerEvent(aName)) {
    DescribeEvent(e->name, e->id, e->hasParams, aDesc);
    return true;
  }
  if (const char* m = FindProducerMethod(aName)) {
    DescribeMethod(m, false, aDesc);
    return true;
  }
  if (const ProducerProp* p = FindProducerProp(aName)) {
    // Enumerations and objects need more than their kind: the name of the enum type, or the class,
    // which classOf works out at this moment.
    if (p->kind == rkEnum) DescribeEnumProperty(p->name, p->typeName, p->readOnly, aDesc);
    else if (p->kind == rkObject) DescribeClassProperty(p->name, p->classOf(), p->readOnly, aDesc);
    else DescribeProperty(p->name, p->kind, p->readOnly, aDesc);
    return true;
  }
  return TraTppRelativeRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppProducerRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  // The cast gives nullptr for a null object or one of another class, and the call then goes to
  // the base class, as it does for any name other than Cancel. Cancel takes no parameters, so
  // aParams is not looked at.
  auto* producer = dynamic_cast<TppProducer*>(aObject);
  if (producer && SameText(aName, "Cancel")) {
    producer->Cancel();
    return true;
  }
  return TraTppRelativeRTTI::InvokeMethod(aObject, aName, aParams);
}

std::unique_ptr<TraParamList> TraTppProducerRTTI::CreateParamList(const std::string& aName) const {
  // Works from the event name alone, without an object. Each call builds a new list, which belongs
  // to the caller.
  if (SameText(aName, "OnSaveText")) {
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("Text", rkString, nullptr, {}, false, true);
    return list;
  }
  return TraTppRelativeRTTI::CreateParamList(aName);
}

bool TraTppProducerRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* p = dynamic_cast<TppProducer*>(aObject);
  // An object that is not a producer skips the lookup, so a null prop covers both that case and an
  // unknown name, and the base class answers either.
  const ProducerProp* prop = p ? FindProducerProp(aName) : nullptr;
  if (!prop) return TraTppRelativeRTTI::ReadPropertyValue(aObject, aName, aValue);
  // Held as a std::string so that the comparisons below match text and not pointer addresses. They
  // are exact, which works because the name comes from the table.
  const std::string n = prop->name;
  // Enumerations are stored as their ordinal and objects as plain TObject pointers, the same forms
  // WritePropertyValue takes back. A language with ordinal 3 reads as the Integer 3, and writing 3
  // selects it again. VersionNo is the final else, so a table row without a branch here would read
  // as the version number.
  if (n == "AllowPrintToArchive") aValue = p->GetAllowPrintToArchive();
  else if (n == "AllowPrintToFile") aValue = p->GetAllowPrintToFile();
  else if (n == "ArchiveFileName") aValue = p->GetArchiveFileName();
  else if (n == "DeviceType") aValue = p->GetDeviceType();
  else if (n == "Language") aValue = static_cast<Integer>(p->GetLanguage());
  else if (n == "ModalCancelDialog") aValue = p->GetModalCancelDialog();
  else if (n == "ModalPreview") aValue = p->GetModalPreview();
  else if (n == "PreviewFormSettings") aValue = static_cast<TObject*>(p->GetPreviewFormSettings());
  else if (n == "SavePrinterSetup") aValue = p->GetSavePrinterSetup();
  else if (n == "ShowAutoSearchDialog") aValue = p->GetShowAutoSearchDialog();
  else if (n == "ShowCancelDialog") aValue = p->GetShowCancelDialog();
  else if (n == "ShowPrintDialog") aValue = p->GetShowPrintDialog();
  else if (n == "TextFileName") aValue = p->GetTextFileName();
  else if (n == "TextFileType") aValue = static_cast<Integer>(p->GetTextFileType());
  else if (n == "TextSearchSettings") aValue = static_cast<TObject*>(p->GetTextSearchSettings());
  else if (n == "CancelDialog") aValue = ppFormObject(p->GetCancelDialog());
  else if (n == "Converted") aValue = p->GetConverted();
  else if (n == "ConvertedFromPre40") aValue = p->GetConvertedFromPre40();
  else if (n == "CurrentPage") aValue = p->GetCurrentPage();
  else if (n == "EnableProcessMessages") aValue = p->GetEnableProcessMessages();
  else if (n == "FileDevice") aValue = static_cast<TObject*>(p->GetFileDevice());
  else if (n == "Icon") aValue = static_cast<TObject*>(p->GetIcon());
  else if (n == "LanguageIndex") aValue = p->GetLanguageIndex();
  else if (n == "PreviewForm") aValue = ppFormObject(p->GetPreviewForm());
  else if (n == "PrinterSetup") aValue = static_cast<TObject*>(p->GetPrinterSetup());
  else if (n == "Printer") aValue = static_cast<TObject*>(p->GetPrinter());
  else if (n == "PrintDialog") aValue = ppFormObject(p->GetPrintDialog());
  else if (n == "Printing") aValue = p->GetPrinting();
  else if (n == "Producing") aValue = p->GetProducing();
  else if (n == "PrinterDevice") aValue = static_cast<TObject*>(p->GetPrinterDevice());
  else if (n == "Publisher") aValue = static_cast<TObject*>(p->GetPublisher());
  else if (n == "Version") aValue = p->GetVersion();
  else aValue = p->GetVersionNo();
  return true;
}

bool TraTppProducerRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                            const TraValue& aValue) const {
  auto* p = dynamic_cast<TppProducer*>(aObject);
  const ProducerProp* prop = p ? FindProducerProp(aName) : nullptr;
  if (!prop) return TraTppRelativeRTTI::WritePropertyValue(aObject, aName, aValue);
  // A read-only property is refused here with false and not offered to the base class.
  if (prop->readOnly) return false;
  // Checks the value against the row's kind before any setter is reached, since the std::get calls
  // below throw when the value holds another type.
  TraCheckValue(prop->kind, aValue);
  const std::string n = prop->name;
  if (n == "AllowPrintToArchive") p->SetAllowPrintToArchive(std::get<bool>(aValue));
  else if (n == "AllowPrintToFile") p->SetAllowPrintToFile(std::get<bool>(aValue));
  else if (n == "ArchiveFileName") p->SetArchiveFileName(std::get<std::string>(aValue));
  else if (n == "DeviceType") p->SetDeviceType(std::get<std::string>(aValue));
  else if (n == "Language") {
    const Integer v = std::get<Integer>(aValue);
    // The kind check accepts an enumeration value without tying it to this type, so the ordinal is
    // tested against the type's own range before the cast; otherwise a number that names no
    // language could reach the producer. The typed null pointer serves to select the type
    // information.
    ppRTTIDetail::CheckOrdinal(v, TypeInfoOf(static_cast<const TppLanguageType*>(nullptr)));
    p->SetLanguage(static_cast<TppLanguageType>(v));
  } else if (n == "ModalCancelDialog") p->SetModalCancelDialog(std::get<bool>(aValue));
  else if (n == "ModalPreview") p->SetModalPreview(std::get<bool>(aValue));
  else if (n == "PreviewFormSettings") p->SetPreviewFormSettings(ObjectAs<TppPreviewFormSettings>(aValue));
  else if (n == "SavePrinterSetup") p->SetSavePrinterSetup(std::get<bool>(aValue));
  else if (n == "ShowAutoSearchDialog") p->SetShowAutoSearchDialog(std::get<bool>(aValue));
  else if (n == "ShowCancelDialog") p->SetShowCancelDialog(std::get<bool>(aValue));
  else if (n == "ShowPrintDialog") p->SetShowPrintDialog(std::get<bool>(aValue));
  else if (n == "TextFileName") p->SetTextFileName(std::get<std::string>(aValue));
  else if (n == "TextFileType") {
    const Integer v = std::get<Integer>(aValue);
    // The same order as for Language: range first, then the cast, here with the ordinals of
    // TppFileType.
    ppRTTIDetail::CheckOrdinal(v, TypeInfoOf(static_cast<const TppFileType*>(nullptr)));
    p->SetTextFileType(static_cast<TppFileType>(v));
  } else p->SetTextSearchSettings(ObjectAs<TppTextSearchSettings>(aValue));
  return true;
}

namespace {
// Constructed during static initialization and destroyed at exit, so the wrapper is known to
// scripts without an explicit call. Both ends have to name the same ppRTTIInstance, or the entry
// made at start-up would not be the one removed. Standing last in the file, it registers after the
// tables above are set up.
struct TraProducerRTTIRegistration {
  TraProducerRTTIRegistration() { ppRegisterRTTIClass(ppRTTIInstance<TraTppProducerRTTI>()); }
  ~TraProducerRTTIRegistration() { ppUnregisterRTTIClass(ppRTTIInstance<TraTppProducerRTTI>()); }
} producerRTTIRegistration;
}  // namespace

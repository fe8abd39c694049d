#pragma once
// TppPDFRenderer turns one kind of draw command into page-content operators.
// Renderer classes are listed process-wide, each under the draw-command class
// it serves; every PDF device keeps a TppPDFRendererManager that finds the
// renderer for a command (its class, else the nearest parent class that has
// one) and keeps one instance per renderer class for the whole document.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"
#include "platform/rtti/Component.h"

class TMemoryStream;
class TppDrawCommand;
class TppPDFSettings;
class TppPDFXref;
class TppPrinter;

class TppPDFRenderer {
 public:
  TppPDFRenderer();
  virtual ~TppPDFRenderer();
  TppPDFRenderer(const TppPDFRenderer&) = delete;
  TppPDFRenderer& operator=(const TppPDFRenderer&) = delete;

  virtual void SetDrawCommand(TppDrawCommand* aCommand) { drawCommand_ = aCommand; }
  // Writes the command's operators into the content stream.
  virtual void Render() = 0;

  TppDrawCommand* GetDrawCommand() const { return drawCommand_; }
  TppPDFSettings* GetSettings() const { return settings_; }
  void SetSettings(TppPDFSettings* aSettings) { settings_ = aSettings; }
  TppPDFXref* GetXref() const { return xref_; }
  void SetXref(TppPDFXref* aXref) { xref_ = aXref; }
  TMemoryStream* GetContentStream() const { return contentStream_; }
  void SetContentStream(TMemoryStream* aStream) { contentStream_ = aStream; }
  // The page height in points.
  double GetPageHeight() const { return pageHeight_; }
  void SetPageHeight(double aValue) { pageHeight_ = aValue; }
  // The device's measuring printer.
  TppPrinter* GetPrinter() const { return printer_; }
  void SetPrinter(TppPrinter* aPrinter) { printer_ = aPrinter; }

  static std::string FormatNumber(double aValue);

 protected:
  // Appends aText and CR LF (WriteText: aText alone) to the content stream.
  void WriteLine(std::string_view aText);
  void WriteText(std::string_view aText);

 private:
  TppDrawCommand* drawCommand_ = nullptr;
  TppPDFSettings* settings_ = nullptr;
  TppPDFXref* xref_ = nullptr;
  TMemoryStream* contentStream_ = nullptr;
  double pageHeight_ = 0;
  TppPrinter* printer_ = nullptr;
};

// A renderer class: the draw-command class it serves and how to make one.
struct TppPDFRendererClassInfo {
  TClass DrawCommandClass = nullptr;
  std::function<std::unique_ptr<TppPDFRenderer>()> Create;
};
using TppPDFRendererClass = const TppPDFRendererClassInfo*;

// The class of renderer R, which has a default constructor and a static
// DrawCommandClass() answering the draw-command class it serves.
template <class R>
TppPDFRendererClass ppPDFRendererClass() {
  static const TppPDFRendererClassInfo info{R::DrawCommandClass(), [] { return std::make_unique<R>(); }};
  return &info;
}

class TppPDFRendererManager {
 public:
  TppPDFRendererManager();
  ~TppPDFRendererManager();
  TppPDFRendererManager(const TppPDFRendererManager&) = delete;
  TppPDFRendererManager& operator=(const TppPDFRendererManager&) = delete;

  // Lists aClass, replacing any class listed for the same draw-command
  // class. Safe from any thread.
  static void RegisterRenderer(TppPDFRendererClass aClass);
  static void UnRegisterRenderer(TppPDFRendererClass aClass);
  // The class listed for aDrawCommandClass, else for its parent and so on up
  // to TppDrawCommand; nullptr when none.
  static TppPDFRendererClass GetRendererClass(TClass aDrawCommandClass);

  // This manager's instance of the renderer class for aCommand's class,
  // made on first use; nullptr when no class serves it.
  TppPDFRenderer* GetRenderer(TppDrawCommand* aCommand);

 private:
  std::vector<std::pair<TppPDFRendererClass, std::unique_ptr<TppPDFRenderer>>> renderers_;
};

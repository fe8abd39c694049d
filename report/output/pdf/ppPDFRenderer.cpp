/*
 * Finds the renderer that turns a given draw command into PDF operators, and gives renderers their
 * helpers for writing to the content stream. The list of renderer classes is shared by the whole
 * program under one lock, while each manager keeps the instances it has created in renderers_.
 */
#include "report/output/pdf/ppPDFRenderer.h"

#include <algorithm>
#include <mutex>

#include "platform/io/Streams.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pdf/ppPDFGeneric.h"
#include "report/output/pdf/ppPDFImage.h"
#include "report/output/pdf/ppPDFShapes.h"
#include "report/output/pdf/ppPDFText.h"
#include "report/output/pdf/ppPDFUtils.h"

namespace {
// Built on first use, so a renderer can be registered even while static objects of other files are
// being constructed.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

// The registered renderer classes in registration order, starting with the
// built-in renderers (listed here, not by static objects of their own files,
// which a static library would leave out of the program).
std::vector<TppPDFRendererClass>& Registry() {
  static std::vector<TppPDFRendererClass> classes{
      ppPDFRendererClass<TppPDFRendererLine>(),
      ppPDFRendererClass<TppPDFRendererShape>(),
      ppPDFRendererClass<TppPDFRendererImage>(),
      ppPDFRendererClass<TppPDFRendererText>(),
      ppPDFRendererClass<TppPDFRendererGeneric>(),
  };
  return classes;
}
}  // namespace

// ---- TppPDFRenderer --------------------------------------------------------------------

TppPDFRenderer::TppPDFRenderer() = default;
TppPDFRenderer::~TppPDFRenderer() = default;

std::string TppPDFRenderer::FormatNumber(double aValue) { return TppPDFUtils::FormatNumber(aValue); }

// contentStream_ must be set before a renderer writes, as it is dereferenced unchecked.
void TppPDFRenderer::WriteLine(std::string_view aText) { TppPDFUtils::WriteLine(*contentStream_, aText); }

void TppPDFRenderer::WriteText(std::string_view aText) { TppPDFUtils::WriteText(*contentStream_, aText); }

// ---- TppPDFRendererManager -------------------------------------------------------------

TppPDFRendererManager::TppPDFRendererManager() = default;
TppPDFRendererManager::~TppPDFRendererManager() = default;

void TppPDFRendererManager::RegisterRenderer(TppPDFRendererClass aClass) {
  if (!aClass) return;
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto& classes = Registry();
  // Removing the earlier entry keeps one renderer per command class, so a newcomer replaces a
  // built-in one.
  std::erase_if(classes, [aClass](TppPDFRendererClass c) { return c->DrawCommandClass == aClass->DrawCommandClass; });
  classes.push_back(aClass);
}

// Unregistering a replacement does not bring back the renderer it displaced.
void TppPDFRendererManager::UnRegisterRenderer(TppPDFRendererClass aClass) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  std::erase(Registry(), aClass);
}

TppPDFRendererClass TppPDFRendererManager::GetRendererClass(TClass aDrawCommandClass) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  const auto& classes = Registry();
  // Climbs from the command's own class to its ancestors, so the nearest registered class wins.
  for (TClass c = aDrawCommandClass; c; c = c->ClassParent()) {
    for (TppPDFRendererClass rendererClass : classes) {
      if (rendererClass->DrawCommandClass == c) return rendererClass;
    }
    // Tested after the lookup, so a renderer registered for TppDrawCommand itself still serves as
    // the last resort.
    if (c == TppDrawCommand::StaticClass()) break;
  }
  return nullptr;
}

TppPDFRenderer* TppPDFRendererManager::GetRenderer(TppDrawCommand* aCommand) {
  if (!aCommand) return nullptr;
  TppPDFRendererClass rendererClass = GetRendererClass(aCommand->ClassType());
  if (!rendererClass) return nullptr;
  // The registry lock is already released and does not cover renderers_. The instance found or
  // created stays owned by this manager and is reused for later commands of the same renderer
  // class.
  for (auto& [c, renderer] : renderers_) {
    if (c == rendererClass) return renderer.get();
  }
  renderers_.emplace_back(rendererClass, rendererClass->Create());
  return renderers_.back().second.get();
}

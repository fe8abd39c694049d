/*
 * Holds the message texts as constants shared by the code that raises errors or shows notices.
 * Some texts are complete sentences; others are templates with %s, %d or %x, which the raising
 * code fills through Format, as the lists do with a rejected index. The number, kind and order of
 * the placeholders are therefore a contract with the callers: changing them in a text means
 * changing the argument list wherever it is used. Declaring the constants inline gives all
 * including sources one shared object instead of a private copy each.
 */
#pragma once
// Message texts of the platform's exceptions and notices. They are the texts
// users see in message boxes, so they stay exactly as written here.
namespace msg {
// The quotes around the placeholder keep an empty input visible: it reads '' is not a valid
// integer value. The four texts that follow quote their input the same way.
inline constexpr const char* InvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* InvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* InvalidDate = "'%s' is not a valid date";
inline constexpr const char* InvalidTime = "'%s' is not a valid time";
inline constexpr const char* InvalidDateTime = "'%s' is not a valid date and time";
inline constexpr const char* InvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* ArgumentMissing = "No argument for format '%s'";
inline constexpr const char* DateEncodeError = "Invalid argument to date encode";
inline constexpr const char* TimeEncodeError = "Invalid argument to time encode";
// From here to VarInvalidOp the texts have no placeholder and can be used as they stand.
inline constexpr const char* DivByZero = "Division by zero";
inline constexpr const char* RangeError = "Range check error";
inline constexpr const char* IntOverflow = "Integer overflow";
inline constexpr const char* InvalidOp = "Invalid floating point operation";
inline constexpr const char* ZeroDivide = "Floating point division by zero";
inline constexpr const char* Overflow = "Floating point overflow";
inline constexpr const char* Underflow = "Floating point underflow";
inline constexpr const char* OutOfMemory = "Out of memory";
inline constexpr const char* AbstractError = "Abstract Error";
inline constexpr const char* OperationAborted = "Operation aborted";
inline constexpr const char* InvalidCast = "Invalid class typecast";
inline constexpr const char* VarTypeCastError = "Invalid variant type conversion";
inline constexpr const char* VarInvalidOp = "Invalid variant operation";
// The source type comes first and the target type second, here and in the next text; swapped
// arguments would still format but describe the opposite conversion.
inline constexpr const char* VarOverflow = "Overflow while converting variant of type (%s) into type (%s)";
inline constexpr const char* VarTypeCouldNotConvert = "Could not convert variant of type (%s) into type (%s)";
// Takes the rejected index. Calling Last on an empty list asks for item -1, so the text ends in
// (-1). Exchange and Move check their first index first, so that one is named when both are bad.
inline constexpr const char* ListIndexError = "List index out of bounds (%d)";
// Raised for a capacity below the count or above the maximum, and also by an insertion into a full
// list, where the number is the count it would have needed.
inline constexpr const char* ListCapacityError = "List capacity out of bounds (%d)";
// The number is the requested count, which was negative or above 134217727.
inline constexpr const char* ListCountError = "List count out of bounds (%d)";
inline constexpr const char* DuplicateString = "String list does not allow duplicates";
inline constexpr const char* SortedListError = "Operation not allowed on sorted list";
// The characters $0 are literal and only the hex digits are filled in: an item at address 0x5000
// reads ($05000). The caller converts the pointer to an unsigned integer first.
inline constexpr const char* DuplicateItem = "List does not allow duplicates ($0%x)";
inline constexpr const char* ReadError = "Stream read error";
inline constexpr const char* WriteError = "Stream write error";
// File name first, then the reason as a sentence of its own after the period. With a.txt and
// Permission denied it reads: Cannot create file "a.txt". Permission denied. The open and lock
// texts share this layout.
inline constexpr const char* FCreateError = "Cannot create file \"%s\". %s";
inline constexpr const char* FOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* FLockError = "Cannot lock file \"%s\". %s";
inline constexpr const char* NoUniqueTempFileName = "No unique temporary file name is left";
inline constexpr const char* NoHomeFolder = "The user's home folder is not known";
inline constexpr const char* MemoryStreamError = "Out of memory while expanding memory stream";
inline constexpr const char* ResNotFound = "Resource %s not found";
inline constexpr const char* CantWriteResourceStreamError = "Can't write to a read-only resource stream";
// Follows the direction of the assignment: the source's name first, the target's second.
inline constexpr const char* AssignError = "Cannot assign a %s to a %s";
inline constexpr const char* ThreadCreateError = "Thread creation error: %s";
inline constexpr const char* CriticalSectionNotOwned = "Critical section left by a thread that does not hold it";
inline constexpr const char* ThreadAlreadyStarted = "Cannot call Start on a running or finished thread";
inline constexpr const char* ThreadWaitForSelf = "A thread cannot wait for itself";
inline constexpr const char* ThreadWaitFreeOnTerminate = "Cannot call WaitFor on a FreeOnTerminate thread";
inline constexpr const char* CheckSynchronizeNotMain = "CheckSynchronize called from a thread that is not the main thread";
// The placeholder opens the sentence, so the argument has to read as its subject.
inline constexpr const char* NotMainThread = "%s is only allowed in the main thread";
inline constexpr const char* FileSharingViolation =
    "The process cannot access the file because it is being used by another process";
inline constexpr const char* InvalidStreamFormat = "Invalid stream format";
inline constexpr const char* NestingTooDeep = "Nesting too deep in stream";
inline constexpr const char* ParseError = "%s on line %d";
inline constexpr const char* IdentifierExpected = "Identifier expected";
inline constexpr const char* StringExpected = "String expected";
inline constexpr const char* IntegerExpected = "Integer expected";
// A template itself, unlike the other texts in this run of syntax errors, so it needs its own
// argument before it can serve as a message inside ParseError: a semicolon gives ';' expected.
inline constexpr const char* CharExpected = "'%s' expected";
inline constexpr const char* InvalidPropertyValue = "Invalid property value";
inline constexpr const char* InvalidNumber = "Invalid number";
inline constexpr const char* NumberOutOfRange = "Number out of range";
inline constexpr const char* UnterminatedString = "Unterminated string";
inline constexpr const char* InvalidString = "Invalid string constant";
inline constexpr const char* InvalidCharCode = "Invalid character code";
inline constexpr const char* InvalidBinary = "Invalid binary value";
inline constexpr const char* IdentifierTooLong = "Identifier too long";
inline constexpr const char* CanvasNoDrawing = "Canvas does not allow drawing";
inline constexpr const char* InvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* InvalidIcon = "Icon image is not valid";
inline constexpr const char* InvalidMetafile = "Metafile is not valid";
// The dot belongs to the text, so the extension is passed without one: xyz shows as (.xyz), while
// .xyz would show two dots.
inline constexpr const char* UnknownExtension = "Unknown picture file extension (.%s)";
inline constexpr const char* UnknownPictureClass = "Unknown picture format (%s)";
// Two integers around a literal x: 70000 and 20 read (70000 x 20).
inline constexpr const char* ImageTooLarge = "Image is too large (%d x %d)";
inline constexpr const char* ChangeIconSize = "Cannot change the size of an icon";
inline constexpr const char* ScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* MetafileNotSaved = "A recorded metafile cannot be saved";
inline constexpr const char* InvalidPictureData = "Picture data is not valid";
inline constexpr const char* InvalidJpeg = "JPEG image is not valid";
// The number is the limit, not the count found, as the wording is "more than"; PageListTooLong
// works the same way.
inline constexpr const char* JpegTooManyScans = "JPEG image has more than %d scans";
inline constexpr const char* UDAssociated = "%s is already associated with %s";
inline constexpr const char* TreeNodeOfOtherTree = "Tree node belongs to another tree view";
inline constexpr const char* PageListTooLong = "Page list names more than %d pages";
// The method name is literal text here, not an argument.
inline constexpr const char* RelativeCircularParent = "TppRelative.SetParent: An object cannot be placed under itself or one of its children.";
// Type information, components and their streams.
inline constexpr const char* ClassNotFound = "Class %s not found";
inline constexpr const char* AbstractClassInstance = "Cannot create an instance of the abstract class %s";
inline constexpr const char* UnknownProperty = "Property %s does not exist";
inline constexpr const char* PropertyReadOnly = "Property %s is read-only";
inline constexpr const char* InvalidPropertyType = "Invalid property type: %s";
inline constexpr const char* InvalidPropertyElement = "Invalid property element: %s";
// Mixes kinds: the integer value comes first and the name second. InvalidPropertyValue, by
// contrast, takes no argument.
inline constexpr const char* InvalidPropertyValueFor = "Invalid property value %d for %s";
inline constexpr const char* InvalidEnumName = "Invalid enumeration name: %s";
inline constexpr const char* MethodSignatureMismatch = "Method '%s' does not have the event's parameters";
inline constexpr const char* MethodNotFound = "Method '%s' not found";
inline constexpr const char* DuplicateComponentName = "A component named %s already exists";
inline constexpr const char* InvalidComponentName = "'%s' is not a valid component name";
inline constexpr const char* NotCollectionItemClass = "Collection item class is not a collection item";
inline constexpr const char* NameTooLongForStream = "Name too long for a stream: %s";
inline constexpr const char* AncestorNotFound = "Ancestor for '%s' not found";
// What was being read comes first, the reason second, so a complete message can be nested after
// the colon.
inline constexpr const char* ErrorReading = "Error reading %s: %s";
// Controls and forms.
inline constexpr const char* UnknownError = "Unknown error";
inline constexpr const char* ControlParentSelf = "A control cannot have itself as its parent";
inline constexpr const char* CannotFocus = "Cannot focus a disabled or invisible window";
inline constexpr const char* CannotMakeVisibleModal = "Cannot make a visible window modal";
// Language modules of the report engine.
inline constexpr const char* InvalidLanguageModule = "Invalid language module: line %d: %s";
inline constexpr const char* LanguageModuleNotFound = "Language module not found: %s";
inline constexpr const char* LanguageModuleTooLarge = "Language module too large: %s";
inline constexpr const char* LanguageModuleOpenError = "Cannot open language module: %s";
inline constexpr const char* LanguageModuleReadError = "Cannot read language module: %s";
// Opening a saved file with the desktop's application.
inline constexpr const char* DesktopNoOpener =
    "The file \"%s\" was saved, but it cannot be opened: xdg-open is not installed.";
// Takes the file name, then the file type; the other two texts of this group take the file name
// alone.
inline constexpr const char* DesktopNoApplication =
    "The file \"%s\" was saved, but no application is set up to open files of type %s.";
inline constexpr const char* DesktopOpenFailed = "The file \"%s\" was saved, but xdg-open could not be started.";
// Mailing a file through the desktop's mail client.
inline constexpr const char* MailNoComposer = "The mail client cannot be opened: xdg-email is not installed.";
inline constexpr const char* MailComposerNoClient = "xdg-email found no mail client to compose the message with.";
// The number is the exit code of xdg-email, so this text fits a run that ended, not a failure to
// start.
inline constexpr const char* MailComposerFailed = "xdg-email could not hand the message to the mail client (exit code %d).";
inline constexpr const char* MailNoSendmail =
    "The message cannot be sent without showing it: sendmail is not installed.";
inline constexpr const char* MailSendmailFailed = "sendmail did not accept the message (exit code %d).";
inline constexpr const char* MailToolNotStarted = "%s could not be started.";
// Tool name first, then the time limit in whole seconds: sendmail and 30 give "sendmail did not
// finish within 30 seconds."
inline constexpr const char* MailToolTimedOut = "%s did not finish within %d seconds.";
inline constexpr const char* MailAttachmentMissing = "The attachment \"%s\" does not exist.";
inline constexpr const char* MailAttachmentUnreadable = "The attachment \"%s\" cannot be read.";
inline constexpr const char* MailBadRecipient = "The recipient \"%s\" is not an address.";
// The printer settings dialog: its title (the printer's name) and captions.
inline constexpr const char* PrinterSettingsTitle = "%s Properties";
// This and the captions after it are plain labels without placeholders; only the dialog's title
// takes an argument.
inline constexpr const char* PrinterPaper = "Paper";
inline constexpr const char* PrinterSource = "Source";
inline constexpr const char* PrinterAutomaticSource = "Automatic";
inline constexpr const char* PrinterSides = "Two-sided";
inline constexpr const char* PrinterResolution = "Resolution";
}  // namespace msg

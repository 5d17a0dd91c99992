// Velmora: opens the product's web pages in the user's browser.
//
// A host gets the one link manager with QNCommon::GetLinkManagerObj(), may select its
// user-interface language by LCID, and asks for pages by kind or by a custom name. The
// library reads its settings once, from QNConfig.json beside the host executable.
//
// This header is self-contained: it needs no other Velmora header and, on Windows, nothing
// beyond the compiler's own declarations.
#ifndef VELMORA_ILINKMANAGER_H
#define VELMORA_ILINKMANAGER_H

#if defined(_WIN32)
#if defined(VELMORA_BUILDING_LIBRARY)
// The export itself is made by the module-definition file, under the MSVC-decorated name.
#define VELMORA_API
#elif defined(VELMORA_STATIC)
#define VELMORA_API
#else
#define VELMORA_API __declspec(dllimport)
#endif
#else
#define VELMORA_API __attribute__((visibility("default")))
#endif

namespace QNCommon {

#if defined(_WIN32)
typedef unsigned long LinkLcid;  // the same type as LCID in <windows.h>
#else
typedef unsigned int LinkLcid;  // 32 bits, like the Windows LCID
#endif

// The built-in pages. Any value of 9 or more asks for a custom link named by the caller.
enum tagQNProductLinkType : int {
    LinkInstalled = 0,
    LinkUpdated = 1,
    LinkHome = 2,
    LinkProduct = 3,
    LinkBuy = 4,
    LinkRegistered = 5,
    LinkGuide = 6,
    LinkSupport = 7,
    LinkCustomerCenter = 8,
    LinkCustom = 9
};

// The calling interface every host relies on: four slots in this order, no destructor slot.
// The object belongs to the library; a host never deletes it.
class ILinkManager {
public:
    // Selects the language of the LCID when the settings give it a product id.
    virtual bool SetLanguage(LinkLcid lcid) = 0;
    // Opens the page of a built-in kind, or the custom link `name` for kinds of 9 or more.
    virtual void OpenLink(tagQNProductLinkType kind, const char* name) = 0;
    // The product id of the selected language; 0 when it has none.
    virtual int GetProductId() = 0;
    // Copies the selected language's HomeForShow text, NUL included, when it fits in size bytes.
    virtual bool GetHomeForShow(char* buffer, unsigned int size) = 0;

protected:
    // Protected and not virtual: it adds no slot, and `delete` through the interface does not
    // compile.
    ~ILinkManager() = default;
};

// The one link manager of the process, constructed on the first call; never null.
VELMORA_API ILinkManager* GetLinkManagerObj();

}  // namespace QNCommon

#endif  // VELMORA_ILINKMANAGER_H

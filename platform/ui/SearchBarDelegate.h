#pragma once

#include <string>

namespace ui {

class SearchBar;

// What a search bar asks and tells. Every method is optional: editing may begin and end.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) { }
    // The user changed the text (typing, deleting, the clear button).
    virtual void textDidChange(SearchBar&, const std::string& searchText) { (void)searchText; }
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
    virtual void searchBarCancelButtonClicked(SearchBar&) { }
};

}

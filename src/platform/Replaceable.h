#pragma once

/**
 * A facility the program reaches through one accessor and a test replaces: `Default` serves until `replace`
 * installs another (not owned), and null puts the default back.
 */
template <class Interface, class Default = Interface> class Replaceable {
public:
    Interface& current() { return *m_current; }
    void replace(Interface* other) { m_current = other ? other : &m_default; }

private:
    Default m_default;
    Interface* m_current = &m_default;
};

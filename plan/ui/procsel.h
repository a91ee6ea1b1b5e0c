// Filling the procedure picker: the departures, arrivals or approaches of
// an airport's procedure document, by name, into the list picker.
#pragma once

class TfrmLbForm;
class TXMLDPSTARType;

// Kind 1 the DP elements, 2 the STAR elements, 3 the APPROACH elements of
// the document: each one's description, in document order, appended to the
// dialog's list box (so row n is procedure n of that kind). Any other kind
// adds nothing.
void FillProcedureList(const TXMLDPSTARType& Document, TfrmLbForm& Dialog, int Kind);

' Sql runs statements with bound values in one transaction; results reach their callbacks; SQLDump, SQLExport and SQLImport copy the database
'! sqlite
'> O'Brien 3
'> Tea 2.5
'> CREATE TABLE items (name TEXT, price REAL);
'> INSERT INTO "items" ("name", "price") VALUES ('Tea', 2.5);
'> INSERT INTO "items" ("name", "price") VALUES ('O''Brien', 3);
'> shop 1 1
'> imported True
'> copy has 2
Dim db
Sub Main()
  Set db = SqlOpenDatabase("shop.db")
  Sql db, Array("CREATE TABLE items (name TEXT, price REAL)", Array("INSERT INTO items VALUES (?, ?)", Array("Tea", 2.5)), Array("INSERT INTO items VALUES (?, ?)", Array("O'Brien", 3))), GetRef("Created")
End Sub
Sub Created()
  Sql db, Array(Array("SELECT name, price FROM items ORDER BY name", Array(), GetRef("Rows"))), GetRef("Listed")
End Sub
Sub Rows(tx, rs)
  Dim i
  For i = 0 To rs.rows.length - 1
    Print rs.rows.item(i).name & " " & rs.rows.item(i).price
  Next
End Sub
Sub Listed()
  SQLDump db, GetRef("Dumped")
End Sub
Sub Dumped(text)
  Print text
  SQLExport db, "shop", GetRef("Exported")
End Sub
Sub Exported(record)
  Print record.dbname & " " & (UBound(record.ddl.tables) + 1) & " " & record.dml.length
  record.dbname = "copy.db"
  SQLImport record, GetRef("Imported")
End Sub
Sub Imported(copy, done)
  Print "imported " & CStr(done)
  Sql copy, Array(Array("SELECT COUNT(*) AS n FROM items", Array(), GetRef("Counted")))
End Sub
Sub Counted(tx, rs)
  Print "copy has " & rs.rows.item(0).n
End Sub

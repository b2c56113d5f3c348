object Form1: TForm1
  Left = 10
  Caption = 'R&D ''q'''
  Hint = 'caf'#233' bar'
  Items.Strings = (
    'one'
    'two ' +
    'three')
  Options = [a, b]
  Columns = <
    item
      Width = 20
    end>
  Picture.Data = {
    0102
    0304}
  inherited Panel1: TPanel
    object Table1IdCliente: TAutoIncField
      FieldName = 'IdCliente'
    end
  end
end

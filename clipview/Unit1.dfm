object Form1: TForm1
  Left = 192
  Top = 107
  Width = 217
  Height = 204
  Caption = 'Ver v'#237'deo...'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = False
  OnCloseQuery = FormCloseQuery
  PixelsPerInch = 96
  TextHeight = 13
  object Button1: TButton
    Left = 40
    Top = 16
    Width = 113
    Height = 25
    Caption = 'ABRIR VIDEO'
    Default = True
    TabOrder = 0
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 40
    Top = 48
    Width = 113
    Height = 25
    Caption = 'PARAR VIDEO'
    TabOrder = 3
    OnClick = Button2Click
  end
  object RadioButton1: TRadioButton
    Left = 40
    Top = 104
    Width = 113
    Height = 17
    Caption = 'Entrada de c'#225'mara'
    Checked = True
    TabOrder = 1
    TabStop = True
  end
  object RadioButton2: TRadioButton
    Left = 40
    Top = 128
    Width = 113
    Height = 17
    Caption = 'Entrada de v'#237'deo'
    TabOrder = 2
  end
  object OpenDialog1: TOpenDialog
    Left = 8
    Top = 8
  end
end
